#include "settings/PPPDevice.h"

#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"

bool TPPPDevice::ParseSectionName(std::u16string_view Section, int32_t& AComNumber) {
  // "COM" must stand somewhere in the name; the number is read from the fourth
  // character on, so a name with "COM" further in fails on its own letters.
  if (Section.find(u"COM") == std::u16string_view::npos) return false;
  return TryStrToInt32(Section.substr(3), AComNumber);
}

bool TPPPDevice::ReadFromSection(const TIniFile& F, const String& Section) {
  try {
    if (!ParseSectionName(Section, ComNumber)) return false;
    const TIniSection* section = F.FindSection(Section);
    return section != nullptr && ReadKeys(*section) == nullptr;
  } catch (...) {
    return false;
  }
}

bool TPPPDevice::ReadFromSection(const TIniSection& Section, TSectionSkip* Refusal) {
  try {
    TSkipReason reason = TSkipReason::NotRegisterSection;
    const char16_t* missing = nullptr;
    if (ParseSectionName(Section.Name(), ComNumber)) {
      missing = ReadKeys(Section);
      if (missing == nullptr) return true;
      reason = TSkipReason::MissingKey;
    }
    if (Refusal != nullptr) {
      Refusal->Reason = reason;
      Refusal->Key = missing != nullptr ? missing : u"";
      Refusal->OtherSection.clear();
    }
    return false;
  } catch (...) {
    return false;
  }
}

const char16_t* TPPPDevice::ReadKeys(const TIniSection& Section) {
  static const std::u16string_view keys[6] = {register_key::All[0], register_key::All[1], register_key::All[2],
                                              register_key::All[3], register_key::All[4], register_key::All[5]};
  const TIniEntry* entries[6];
  Section.FindEach(keys, 6, entries);
  for (int i = 0; i < 6; ++i)
    if (entries[i] == nullptr) return register_key::All[i];
  auto integer = [&](const TIniEntry* e, int32_t def) {
    int32_t value = def;
    return e->HasValue && TryStrToInt32(e->Value, value) ? value : def;
  };
  auto text = [&](String& to, const TIniEntry* e, const char16_t* def) {
    if (e->HasValue)
      to.assign(e->Value.data(), e->Value.size());
    else
      to = def;
  };
  TCPPort = integer(entries[0], register_default::TCPPort);
  TCPPortKKT = integer(entries[1], register_default::TCPPortKKT);
  SocksPort = integer(entries[2], register_default::SocksPort);
  text(IP, entries[3], u"");
  text(IPKKT, entries[4], u"");
  text(DNS, entries[5], register_default::DNS);
  return nullptr;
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
