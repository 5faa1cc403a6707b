#include "settings/PPPDevice.h"

#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"

const char16_t* const TPPPDevice::RegisterKeys[6] = {u"TCPPort", u"TCPPortKKT", u"SocksPort",
                                                     u"IP",      u"IPKKT",      u"DNS"};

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
    return section != nullptr && ReadKeys(*section);
  } catch (...) {
    return false;
  }
}

bool TPPPDevice::ReadFromSection(const TIniSection& Section) {
  try {
    return ParseSectionName(Section.Name(), ComNumber) && ReadKeys(Section);
  } catch (...) {
    return false;
  }
}

bool TPPPDevice::ReadKeys(const TIniSection& Section) {
  static const std::u16string_view keys[6] = {RegisterKeys[0], RegisterKeys[1], RegisterKeys[2],
                                              RegisterKeys[3], RegisterKeys[4], RegisterKeys[5]};
  const TIniEntry* entries[6];
  Section.FindEach(keys, 6, entries);
  for (const TIniEntry* entry : entries)
    if (entry == nullptr) return false;
  auto integer = [&](const TIniEntry* e, int32_t def) {
    int32_t value = def;
    return e->HasValue && TryStrToInt32(e->Value, value) ? value : def;
  };
  // Assigned in place, so a record read again keeps its strings' storage.
  auto text = [&](String& to, const TIniEntry* e, const char16_t* def) {
    if (e->HasValue)
      to.assign(e->Value.data(), e->Value.size());
    else
      to = def;
  };
  TCPPort = integer(entries[0], 7777);
  TCPPortKKT = integer(entries[1], 7778);
  SocksPort = integer(entries[2], 1080);
  text(IP, entries[3], u"");
  text(IPKKT, entries[4], u"");
  text(DNS, entries[5], u"8.8.8.8");
  return true;
}

void TPPPDevice::SaveToSection(TIniFile& F, const String& Section) const {
  F.WriteInteger(Section, RegisterKeys[0], TCPPort);
  F.WriteInteger(Section, RegisterKeys[1], TCPPortKKT);
  F.WriteInteger(Section, RegisterKeys[2], SocksPort);
  F.WriteString(Section, RegisterKeys[3], IP);
  F.WriteString(Section, RegisterKeys[4], IPKKT);
  F.WriteString(Section, RegisterKeys[5], DNS);
}

namespace {

// A JSON string with exactly the eight two-character escapes; every other
// character, control characters included, goes out as it is.
void AppendJsonString(String& out, const String& text) {
  out += u'"';
  for (char16_t c : text) {
    switch (c) {
      case 8: out += u"\\b"; break;
      case 9: out += u"\\t"; break;
      case 10: out += u"\\n"; break;
      case 12: out += u"\\f"; break;
      case 13: out += u"\\r"; break;
      case u'"': out += u"\\\""; break;
      case u'/': out += u"\\/"; break;
      case u'\\': out += u"\\\\"; break;
      default: out += c;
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
