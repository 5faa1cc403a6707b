#include "settings/PPPDevice.h"

#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"
#include "settings/RegisterValues.h"

bool TPPPDevice::ParseSectionName(std::u16string_view Section, int32_t& AComNumber) {
  // "COM" must stand somewhere in the name; the number is read from the fourth
  // character on, so a name with "COM" further in fails on its own letters.
  if (Section.find(u"COM") == std::u16string_view::npos) return false;
  return TryStrToInt32(Section.substr(3), AComNumber);
}

namespace {

// The register keys of Section into Device, by the rule every read shares;
// the first key missing (Device unchanged then), or null.
const TRegisterKey* ReadKeys(const TIniSection& Section, TPPPDevice& Device) {
  TPPPDevice read = Device;
  TRegisterKeySet seen = 0;
  for (const TIniEntry& entry : Section.Entries()) {
    if (const TRegisterKey* key = FindRegisterKey(entry.Key)) {
      seen |= KeyBit(*key);
      TakeRegisterValue(read, *key, entry.Value, entry.HasValue);
    }
  }
  const TRegisterKey* missing = FirstMissingKey(seen);
  if (missing == nullptr) Device = std::move(read);
  return missing;
}

}  // namespace

bool TPPPDevice::ReadFromSection(const TIniFile& F, const String& Section) {
  try {
    if (!ParseSectionName(Section, ComNumber)) return false;
    const TIniSection* section = F.FindSection(Section);
    return section != nullptr && ReadKeys(*section, *this) == nullptr;
  } catch (...) {
    return false;
  }
}

bool TPPPDevice::ReadFromSection(const TIniSection& Section, TSectionSkip* Refusal) {
  try {
    const TRegisterKey* missing = nullptr;
    if (ParseSectionName(Section.Name(), ComNumber)) {
      missing = ReadKeys(Section, *this);
      if (missing == nullptr) return true;
    }
    if (Refusal != nullptr) {
      Refusal->Reason = missing != nullptr ? TSkipReason::MissingKey : TSkipReason::NotRegisterSection;
      Refusal->Key = missing != nullptr ? missing->Name : u"";
      Refusal->OtherSection.clear();
    }
    return false;
  } catch (...) {
    return false;
  }
}

void TPPPDevice::SaveToSection(TIniFile& F, const String& Section) const {
  F.WriteInteger(Section, register_key::TCPPort, TCPPort);
  F.WriteInteger(Section, register_key::TCPPortKKT, TCPPortKKT);
  F.WriteInteger(Section, register_key::SocksPort, SocksPort);
  F.WriteString(Section, register_key::IP, IP);
  F.WriteString(Section, register_key::IPKKT, IPKKT);
  F.WriteString(Section, register_key::DNS, DNS);
}

namespace {

// A JSON string with exactly the eight two-character escapes; every other
// character, control characters included, goes out as it is.
void AppendJsonString(String& out, const String& text) {
  out += u'"';
  for (char16_t c : text) {
    switch (c) {
      case 8:
        out += u"\\b";
        break;
      case 9:
        out += u"\\t";
        break;
      case 10:
        out += u"\\n";
        break;
      case 12:
        out += u"\\f";
        break;
      case 13:
        out += u"\\r";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      default:
        out += c;
    }
  }
  out += u'"';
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
