#include "settings/PPPDevice.h"

#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"
#include "settings/RegisterValues.h"

bool TPPPDevice::ParseSectionName(std::u16string_view ASection, int32_t& AComNumber) {
  // "COM" must stand somewhere in the name; the number is read from the fourth
  // character on, so a name with "COM" further in fails on its own letters.
  if (ASection.find(u"COM") == std::u16string_view::npos) return false;
  return TryStrToInt32(ASection.substr(3), AComNumber);
}

namespace {

// The register keys of Section into Device, by the rule every read shares;
// the first key missing (Device unchanged then), or null.
const TRegisterKey* ReadKeys(const TIniSection& ASection, TPPPDevice& ADevice) {
  TPPPDevice read = ADevice;
  TRegisterKeySet seen = 0;
  for (const TIniEntry& entry : ASection.Entries()) {
    if (const TRegisterKey* key = FindRegisterKey(entry.Key)) {
      seen |= KeyBit(*key);
      TakeRegisterValue(read, *key, entry.Value, entry.HasValue);
    }
  }
  const TRegisterKey* missing = FirstMissingKey(seen);
  if (missing == nullptr) ADevice = std::move(read);
  return missing;
}

}  // namespace

bool TPPPDevice::ReadFromSection(const TIniFile& AF, const String& ASection) {
  try {
    if (!ParseSectionName(ASection, ComNumber)) return false;
    const TIniSection* section = AF.FindSection(ASection);
    return section != nullptr && ReadKeys(*section, *this) == nullptr;
  } catch (...) {
    return false;
  }
}

bool TPPPDevice::ReadFromSection(const TIniSection& ASection, TSectionSkip* ARefusal) {
  try {
    const TRegisterKey* missing = nullptr;
    if (ParseSectionName(ASection.Name(), ComNumber)) {
      missing = ReadKeys(ASection, *this);
      if (missing == nullptr) return true;
    }
    if (ARefusal != nullptr) {
      ARefusal->Reason = missing != nullptr ? TSkipReason::MissingKey : TSkipReason::NotRegisterSection;
      ARefusal->Key = missing != nullptr ? missing->Name : u"";
      ARefusal->OtherSection.clear();
    }
    return false;
  } catch (...) {
    return false;
  }
}

void TPPPDevice::SaveToSection(TIniFile& AF, const String& ASection) const {
  AF.WriteInteger(ASection, register_key::kTcpPort, TCPPort);
  AF.WriteInteger(ASection, register_key::kTcpPortKkt, TCPPortKKT);
  AF.WriteInteger(ASection, register_key::kSocksPort, SocksPort);
  AF.WriteString(ASection, register_key::kIp, IP);
  AF.WriteString(ASection, register_key::kIpkkt, IPKKT);
  AF.WriteString(ASection, register_key::kDns, DNS);
}

namespace {

// A JSON string with exactly the eight two-character escapes; every other
// character, control characters included, goes out as it is.
void AppendJsonString(String& AOut, const String& AText) {
  AOut += u'"';
  for (char16_t c : AText) {
    switch (c) {
      case 8:
        AOut += u"\\b";
        break;
      case 9:
        AOut += u"\\t";
        break;
      case 10:
        AOut += u"\\n";
        break;
      case 12:
        AOut += u"\\f";
        break;
      case 13:
        AOut += u"\\r";
        break;
      case u'"':
        AOut += u"\\\"";
        break;
      case u'/':
        AOut += u"\\/";
        break;
      case u'\\':
        AOut += u"\\\\";
        break;
      default:
        AOut += c;
    }
  }
  AOut += u'"';
}

}  // namespace

std::string TPPPDevice::ToJsonString() const {
  String json;
  json.reserve(256);
  json += u"{\"handle_signals\":false,\"resender\":{\"host\":\"localhost\",\"port\":";
  json += IntToString(TCPPort);
  json += u",\"remote_port\":";
  json += IntToString(TCPPortKKT);
  json += u",\"socks_port\":";
  json += IntToString(SocksPort);
  json += u"},\"transport\":{\"type\":\"serial\",\"path\":";
  AppendJsonString(json, u"COM" + IntToString(ComNumber));
  json += u"},\"ppp\":{\"our_ip\":";
  AppendJsonString(json, IPKKT);
  json += u",\"peer_ip\":";
  AppendJsonString(json, IP);
  json += u",\"peer_dns\":";
  AppendJsonString(json, DNS);
  json += u"}}";
  return platform::ToAnsi(json);
}
