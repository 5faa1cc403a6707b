/*
 * Builds the check's text and its list of problems from the verdicts that the service's reader
 * gave on the sections. Notes on the encoding come first, then for each verdict a line and its
 * warnings, and the totals close the text. The bytes are parsed again as plain INI to get at the
 * keys, which UnknownKeys compares with the table for that kind of section. A single entry in
 * Problems makes the report not clean.
 */
#include "CfgCheck.h"

#include <iterator>
#include <set>

#include "CfgEncodingNotes.h"
#include "CfgNames.h"
#include "settings/IniSyntax.h"
#include "settings/IniFile.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceValues.h"

namespace {

// The value the service takes for a known key of the section, or "" when it
// does not read the section at all.
String ValueInUse(const char16_t* AKey, const TReadRecord::TVerdict& AV, const TPPPServiceSettings& AS) {
  if (IsSettingsSection(AV.Section)) {
    const TServiceKey* known = FindServiceKey(AKey);
    return known != nullptr ? ServiceValueText(AS.Values(), *known) : String();
  }
  // A register section that was not accepted has no value in use, so the device in its verdict is
  // not consulted.
  if (!AV.Accepted) return String();
  const TRegisterKey* known = FindRegisterKey(AKey);
  return known != nullptr ? RegisterValueText(AV.Device, *known) : String();
}

// The names of the keys of a "settings" section, or of a register section.
template <typename TKey, size_t N>
std::vector<const char16_t*> KeyNames(const TKey (&AKeys)[N]) {
  // The vector holds the table's own pointers, not copies, so they are good for as long as the key
  // table is.
  std::vector<const char16_t*> names;
  for (const TKey& key : AKeys) names.push_back(key.Name);
  return names;
}

// Keys the service does not read in a section that it reads, with the known
// key each was most likely meant to be.
void UnknownKeys(const TIniSection& ASection, const TReadRecord::TVerdict& AV, const TPPPServiceSettings& AS,
                 std::vector<String>& AWarnings) {
  const bool settings = IsSettingsSection(AV.Section);
  const std::vector<const char16_t*> names = settings ? KeyNames(kServiceKeys) : KeyNames(kRegisterKeys);
  std::set<String> told;
  for (const TIniEntry& e : ASection.Entries()) {
    const bool isKnown = settings ? FindServiceKey(e.Key) != nullptr : FindRegisterKey(e.Key) != nullptr;
    // Folding makes a repeat that differs only in case, such as Foo and foo, one warning instead
    // of two.
    String folded(e.Key);
    for (char16_t& c : folded) c = FoldCase(c);
    if (isKnown || !told.insert(folded).second) continue;
    const String key(e.Key);
    // A line such as =5 has no name to compare with the known ones, so its value is quoted
    // instead.
    if (key.empty()) {
      AWarnings.push_back(u"строка без имени ключа: =" + String(e.Value) + u"; служба её не читает");
      continue;
    }
    const char16_t* nearest = NearestKey(key, names.data(), names.size());
    String w = u"неизвестный ключ " + key;
    if (nearest == nullptr) {
      w += u"; служба его не читает";
    } else {
      w += u" (возможно, имелся в виду " + String(nearest) + u")";
      // The value in use is added only where the service takes the section; in a skipped register
      // section the suggested name stands alone.
      if (settings || AV.Accepted) w += u"; служба использует " + String(nearest) + u"=" + ValueInUse(nearest, AV, AS);
    }
    AWarnings.push_back(w);
  }
}

}  // namespace

TCheckReport CheckFile(const std::string& ABytes, const TReadRecord& ARecord, const TPPPServiceSettings& ASettings) {
  TCheckReport report;
  String& out = report.Text;
  for (const String& note : EncodingNotes(ABytes).Notes) report.Problems.push_back(u"предупреждение: " + note);
  for (const String& p : report.Problems) out += p + u"\n";
  TIniFile ini;
  ini.LoadFromBytes(ABytes);
  size_t accepted = 0, skipped = 0;
  for (const TReadRecord::TVerdict& v : ARecord.Verdicts()) {
    const String name = u"[" + v.Section + u"] ";
    out += name;
    std::vector<String> warnings = v.Warnings;
    const bool settings = IsSettingsSection(v.Section);
    if (v.Accepted) {
      ++accepted;
      out += u"принята: " + DeviceRow(v.Device);
    } else if (settings) {
      // A settings section is neither a register nor a skipped section, so it enters neither
      // total.
      out += u"параметры службы";
    } else {
      ++skipped;
      out += u"пропущена: " + SkipText(v.Section, v.Skip);
      report.Problems.push_back(name + u"пропущена: " + SkipText(v.Section, v.Skip));
    }
    out += u"\n";
    // Sections that the service reads by their name: the settings and registers.
    const TIniSection* section = ini.FindSection(v.Section);
    // A section skipped because its name is not a register's gets no key warnings, as its keys
    // were not meant for a register. One skipped for another reason still does, which may help to
    // mend it.
    if (section != nullptr && (settings || v.Accepted || v.Skip.Reason != TSkipReason::NotRegisterSection))
      UnknownKeys(*section, v, ASettings, warnings);
    for (const String& w : warnings) {
      out += name + u"предупреждение: " + w + u"\n";
      report.Problems.push_back(name + u"предупреждение: " + w);
    }
  }
  report.Clean = report.Problems.empty();
  out += u"Принято устройств: " + IntToString(static_cast<long long>(accepted)) + u", пропущено секций: " +
         IntToString(static_cast<long long>(skipped)) + u"\n";
  return report;
}
