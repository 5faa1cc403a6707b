#include "CfgCheck.h"

#include <iterator>
#include <set>

#include "CfgEncodingNotes.h"
#include "CfgNames.h"
#include "settings/CaseFold.h"
#include "settings/IniFile.h"
#include "settings/RegisterKeys.h"
#include "settings/RegisterValues.h"
#include "settings/SettingsKeys.h"

namespace {

String Bool01(bool Value) { return Value ? u"1" : u"0"; }

// The value the service takes for a known key of the section, or "" when it
// does not read the section at all.
String ValueInUse(const char16_t* Key, const TReadRecord::TVerdict& V, const TPPPServiceSettings& S) {
  const String key = Key;
  if (IsSettingsSection(V.Section)) {
    if (key == settings_key::Log) return Bool01(S.Log());
    if (key == settings_key::LogFile) return S.LogFile();
    if (key == settings_key::LogMaxSizeMB) return IntToString(S.LogMaxSizeMB());
    if (key == settings_key::LogMaxFiles) return IntToString(S.LogMaxFiles());
    return Bool01(S.AddFirewallRule());
  }
  if (!V.Accepted) return String();
  const TRegisterKey* known = FindRegisterKey(Key);
  return known != nullptr ? RegisterValueText(V.Device, *known) : String();
}

// Keys the service does not read in a section that it reads, with the known
// key each was most likely meant to be.
void UnknownKeys(const TIniSection& Section, const TReadRecord::TVerdict& V, const TPPPServiceSettings& S,
                 std::vector<String>& Warnings) {
  const bool settings = IsSettingsSection(V.Section);
  const char16_t* const* known = settings ? settings_key::All : register_key::All;
  const size_t count = settings ? std::size(settings_key::All) : std::size(register_key::All);
  std::set<String> told;
  for (const TIniEntry& e : Section.Entries()) {
    bool isKnown = false;
    for (size_t i = 0; i < count; ++i) isKnown = isKnown || SameTextFolded(e.Key, known[i]);
    String folded(e.Key);
    for (char16_t& c : folded) c = FoldCase(c);
    if (isKnown || !told.insert(folded).second) continue;
    const String key(e.Key);
    if (key.empty()) {
      Warnings.push_back(u"строка без имени ключа: =" + String(e.Value) + u"; служба её не читает");
      continue;
    }
    const char16_t* nearest = NearestKey(key, known, count);
    String w = u"неизвестный ключ " + key;
    if (nearest == nullptr) {
      w += u"; служба его не читает";
    } else {
      w += u" (возможно, имелся в виду " + String(nearest) + u")";
      if (settings || V.Accepted) w += u"; служба использует " + String(nearest) + u"=" + ValueInUse(nearest, V, S);
    }
    Warnings.push_back(w);
  }
}

}  // namespace

TCheckReport CheckFile(const std::string& Bytes, const TReadRecord& Record, const TPPPServiceSettings& Settings) {
  TCheckReport report;
  String& out = report.Text;
  for (const String& note : EncodingNotes(Bytes).Notes) {
    out += u"предупреждение: " + note + u"\n";
    report.Clean = false;
  }
  TIniFile ini;
  ini.LoadFromBytes(Bytes);
  size_t accepted = 0, skipped = 0;
  for (const TReadRecord::TVerdict& v : Record.Verdicts()) {
    const String name = u"[" + v.Section + u"] ";
    out += name;
    std::vector<String> warnings = v.Warnings;
    const bool settings = IsSettingsSection(v.Section);
    if (v.Accepted) {
      ++accepted;
      out += u"принята: " + DeviceRow(v.Device);
    } else if (settings) {
      out += u"параметры службы";
    } else {
      ++skipped;
      out += u"пропущена: " + SkipText(v.Section, v.Skip);
    }
    out += u"\n";
    // Sections that the service reads by their name: the settings and registers.
    const TIniSection* section = ini.FindSection(v.Section);
    if (section != nullptr && (settings || v.Accepted || v.Skip.Reason != TSkipReason::NotRegisterSection))
      UnknownKeys(*section, v, Settings, warnings);
    for (const String& w : warnings) out += name + u"предупреждение: " + w + u"\n";
    if (!warnings.empty()) report.Clean = false;
  }
  if (skipped != 0) report.Clean = false;
  out += u"Принято устройств: " + IntToString(static_cast<long long>(accepted)) + u", пропущено секций: " +
         IntToString(static_cast<long long>(skipped)) + u"\n";
  return report;
}
