/*
 * Turns a register section of the settings file into a TPPPDevice and writes the record out again
 * as INI keys or as the link's JSON. Both INI overloads gather the section's key lines into a
 * TRegisterLines and hand it to the main ReadFromSection, which checks the name, then the presence
 * of the keys, and only then fills the record. Reading and saving are driven by the kRegisterKeys
 * table, whose positions also index TRegisterLines::Keys and the bits of a TRegisterKeySet.
 */
#include "settings/PPPDevice.h"

#include "settings/IniFile.h"
#include "settings/IniSyntax.h"

// The result points into kRegisterKeys itself, so subtracting the table's start from it gives the
// key's index, as RegisterLines does.
const TRegisterKey* FindRegisterKey(std::u16string_view AKey) {
  for (const TRegisterKey& key : kRegisterKeys)
    if (SameTextFolded(AKey, key.Name)) return &key;
  return nullptr;
}

bool TakeRegisterValue(TPPPDevice& ADevice, const TRegisterKey& AKey, std::u16string_view AValue, bool AHasValue) {
  if (AKey.Integer != nullptr) {
    int32_t value = AKey.IntegerDefault;
    const bool ok = AHasValue && TryStrToInt32(AValue, value);
    // Text such as "abc" or a line without "=" stores the default, 7777 for TCPPort; a written
    // 7777 stores the same number but returns false.
    ADevice.*AKey.Integer = ok ? value : AKey.IntegerDefault;
    return !ok;
  }
  String& text = ADevice.*AKey.Text;
  // An empty text after "=" still counts as a value: "DNS=" stores an empty string, and only a DNS
  // line without "=" takes 8.8.8.8.
  if (AHasValue)
    text.assign(AValue.data(), AValue.size());
  else
    text = AKey.TextDefault;
  return !AHasValue;
}

String RegisterValueText(const TPPPDevice& ADevice, const TRegisterKey& AKey) {
  return AKey.Integer != nullptr ? IntToString(ADevice.*AKey.Integer) : ADevice.*AKey.Text;
}

bool TPPPDevice::ParseSectionName(std::u16string_view ASection, int32_t& AComNumber) {
  // "COM" must stand somewhere in the name; the number is read from the fourth
  // character on, so a name with "COM" further in fails on its own letters.
  if (ASection.find(u"COM") == std::u16string_view::npos) return false;
  // The test above also guarantees three characters, so substr cannot throw. "COM7" leaves "7",
  // while "XCOM7" leaves "M7" and fails.
  return TryStrToInt32(ASection.substr(3), AComNumber);
}

bool TPPPDevice::ReadFromSection(const TRegisterLines& ASection, TSectionSkip* ARefusal, TRegisterKeySet* ADefaulted) {
  try {
    const TRegisterKey* missing = nullptr;
    // ComNumber is set directly, before the keys are checked, so a refused read can still change
    // it; the copy made below already carries the new number.
    if (ParseSectionName(ASection.Name, ComNumber)) {
      for (const TRegisterKey& key : kRegisterKeys)
        if (missing == nullptr && ASection.Keys[&key - kRegisterKeys].Key.empty()) missing = &key;
      if (missing == nullptr) {
        // Filled aside, so that a failure halfway leaves the record as it was.
        TPPPDevice read = *this;
        TRegisterKeySet defaulted = 0;
        for (const TRegisterKey& key : kRegisterKeys) {
          const TKeyLine& line = ASection.Keys[&key - kRegisterKeys];
          // The key's index is its bit: a defaulted SocksPort, third in the table, sets 1 << 2 =
          // 4.
          if (TakeRegisterValue(read, key, line.Value, line.HasValue)) defaulted |= 1u << (&key - kRegisterKeys);
        }
        *this = std::move(read);
        if (ADefaulted != nullptr) *ADefaulted = defaulted;
        return true;
      }
    }
    if (ARefusal != nullptr) {
      // With no missing key the name must have failed, since a good name with all its keys has
      // already returned.
      ARefusal->Reason = missing != nullptr ? TSkipReason::MissingKey : TSkipReason::NotRegisterSection;
      ARefusal->Key = missing != nullptr ? missing->Name : u"";
      ARefusal->OtherSection.clear();
    }
    return false;
  } catch (...) {
    return false;
  }
}

namespace {

// The last line of each register key of Section (none when null).
TRegisterLines RegisterLines(std::u16string_view AName, const TIniSection* ASection) {
  TRegisterLines lines;
  lines.Name = AName;
  if (ASection == nullptr) return lines;
  for (const TIniEntry& entry : ASection->Entries())
    if (const TRegisterKey* key = FindRegisterKey(entry.Key))
      lines.Keys[key - kRegisterKeys] = {entry.Key, entry.Value, entry.HasValue};
  return lines;
}

}  // namespace

// A section that is not there lacks every key.
bool TPPPDevice::ReadFromSection(const TIniFile& AF, const String& ASection) {
  return ReadFromSection(RegisterLines(ASection, AF.FindSection(ASection)));
}

bool TPPPDevice::ReadFromSection(const TIniSection& ASection, TSectionSkip* ARefusal) {
  return ReadFromSection(RegisterLines(ASection.Name(), &ASection), ARefusal);
}

// ComNumber is not among the keys, so the caller must carry it in the section name.
void TPPPDevice::SaveToSection(TIniFile& AF, const String& ASection) const {
  for (const TRegisterKey& key : kRegisterKeys) AF.WriteString(ASection, key.Name, RegisterValueText(*this, key));
}

namespace {

// A JSON string with exactly the eight two-character escapes ("/" escaped
// too); every other character, control characters included, goes out as it is.
void AppendJsonStringShortEscapes(String& AOut, const String& AText) {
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
  AppendJsonStringShortEscapes(json, u"COM" + IntToString(ComNumber));
  // The addresses cross here: our_ip takes IPKKT and peer_ip takes IP.
  json += u"},\"ppp\":{\"our_ip\":";
  AppendJsonStringShortEscapes(json, IPKKT);
  json += u",\"peer_ip\":";
  AppendJsonStringShortEscapes(json, IP);
  json += u",\"peer_dns\":";
  AppendJsonStringShortEscapes(json, DNS);
  json += u"}}";
  return platform::ToAnsi(json);
}
