/*
 * Checks values before they go into the settings file and lists, as Russian messages, what a
 * rewrite of that file would lose. The Check functions return an empty string for a value they
 * accept and the refusal otherwise. RewriteLoss goes over the old bytes twice: IgnoredLines scans
 * the decoded text line by line, then a TIniFile loaded from the same bytes is matched by section
 * name with the verdicts of the record. The bytes and the record must therefore describe one state
 * of the file.
 */
#include "CfgRewrite.h"

#include <string_view>

#include "settings/IniSyntax.h"
#include "settings/IniFile.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceValues.h"

namespace {

bool IsKnownKey(std::u16string_view AKey, bool ASettings) {
  return ASettings ? FindServiceKey(AKey) != nullptr : FindRegisterKey(AKey) != nullptr;
}

String EntryText(const TIniEntry& AE) { return String(AE.Key) + (AE.HasValue ? u"=" + String(AE.Value) : String()); }

// Keys that are not written back, and the earlier lines of a repeated key.
void SectionLoss(const TIniSection& ASection, bool ASettings, std::vector<String>& AWarnings) {
  const String name = u"[" + String(ASection.Name()) + u"] ";
  const std::vector<TIniEntry> entries = ASection.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!IsKnownKey(entries[i].Key, ASettings)) {
      AWarnings.push_back(name + u"неизвестный ключ будет удалён: " + EntryText(entries[i]));
      continue;
    }
    // Only later entries are searched, so the last of a repeated key goes unreported: a key given
    // three times yields a warning for the first and the second entry. The break keeps it to one
    // warning per entry.
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (SameTextFolded(entries[i].Key, entries[j].Key)) {
        AWarnings.push_back(name + u"повторный ключ будет удалён (действует последний): " + EntryText(entries[i]));
        break;
      }
    }
  }
}

// Comment lines and lines before the first section, which the service passes
// over: each line as its read breaks and parses it, numbered as an editor
// shows it, with CR LF one line break.
void IgnoredLines(const std::string& ABytes, std::vector<String>& AWarnings) {
  const String decoded = DecodeText(ABytes, DetectEncoding(ABytes));
  const std::u16string_view text(decoded);
  bool inSection = false;
  size_t pos = 0, number = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && !IsIniLineBreak(text[end])) ++end;
    const std::u16string_view line = text.substr(pos, end - pos);
    // In "a\r\nb" the first line ends at 1 and pos moves to 3, so CR LF counts once. For a last
    // line without a break end equals the size, where substr still gives an empty view, and pos
    // passes the size and ends the loop.
    pos = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
    // Counted before blank lines are skipped below, or the numbers shown would fall behind those
    // of an editor.
    ++number;
    const TIniLine parsed = ParseIniLine(line);
    if (parsed.Kind == TIniLineKind::Section) {
      inSection = true;
      continue;
    }
    const String shown(TrimIniRight(TrimIniLeft(line)));
    if (shown.empty()) continue;
    const String where = u"строка " + IntToString(static_cast<long long>(number)) + u": ";
    if (parsed.Kind == TIniLineKind::Ignored)
      AWarnings.push_back(u"комментарий будет удалён, " + where + shown);
    else if (!inSection)
      AWarnings.push_back(u"строка вне секций будет удалена, " + where + shown);
  }
}

}  // namespace

String CheckTextValue(const String& AOption, const String& AValue, TTextEncoding AEncoding) {
  for (char16_t c : AValue)
    if (c <= 32) return u"Значение " + AOption + u" содержит пробел или управляющий символ";
  // The round trip finds what the encoding cannot hold: such a character does not come back as
  // itself, and the texts differ.
  if (DecodeText(EncodeText(AValue, AEncoding), AEncoding) != AValue)
    return u"Значение " + AOption + u" содержит символ, который нельзя записать в кодировке файла настроек";
  return String();
}

String CheckPort(const String& AOption, int32_t AValue) {
  const int32_t highest = register_limit::kHighestTcpPort;
  if (AValue < 1 || AValue > highest)
    return u"Номер порта " + AOption + u" должен быть от 1 до " + IntToString(highest);
  return String();
}

String CheckComNumber(int32_t AValue) {
  if (AValue < 1) return u"Номер COM порта должен быть не меньше 1";
  return String();
}

TRewriteLoss RewriteLoss(const std::string& AOldBytes, const TReadRecord& ARecord,
                         const std::vector<String>& ARemoved) {
  TRewriteLoss loss;
  IgnoredLines(AOldBytes, loss.Warnings);
  TIniFile ini;
  ini.LoadFromBytes(AOldBytes);
  for (const TReadRecord::TVerdict& v : ARecord.Verdicts()) {
    const TIniSection* section = ini.FindSection(v.Section);
    if (section == nullptr) continue;
    bool removed = false;
    for (const String& r : ARemoved) removed = removed || r == v.Section;
    if (removed) continue;
    const String name = u"[" + v.Section + u"] ";
    if (v.Accepted) {
      SectionLoss(*section, false, loss.Warnings);
      for (const String& w : v.Warnings) loss.Warnings.push_back(name + w);
    } else if (IsSettingsSection(v.Section)) {
      // Tested ahead of the last branch because a settings section that is not Accepted would
      // otherwise be reported as dropped. The flag selects the service keys instead of the
      // register keys.
      SectionLoss(*section, true, loss.Warnings);
      for (const String& w : v.Warnings) loss.Warnings.push_back(name + w);
    } else {
      // Whatever the section was meant for, the service skips it and the rewrite drops it.
      loss.DroppedSections.push_back(name + u"(" + SkipText(v.Section, v.Skip) + u")");
    }
  }
  return loss;
}
