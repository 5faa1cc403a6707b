#include "CfgRewrite.h"

#include "settings/CaseFold.h"
#include "settings/IniFile.h"
#include "settings/RegisterKeys.h"
#include "settings/RegisterValues.h"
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
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (SameTextFolded(entries[i].Key, entries[j].Key)) {
        AWarnings.push_back(name + u"повторный ключ будет удалён (действует последний): " + EntryText(entries[i]));
        break;
      }
    }
  }
}

// Comment lines and lines before the first section, which the reader passes over.
void IgnoredLines(const std::string& ABytes, std::vector<String>& AWarnings) {
  const String text = DecodeText(ABytes, DetectEncoding(ABytes));
  bool inSection = false;
  size_t pos = 0, number = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    String line = text.substr(pos, end - pos);
    pos = end + ((end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);
    ++number;
    size_t first = 0, last = line.size();
    while (first < last && line[first] <= 32) ++first;
    while (last > first && line[last - 1] <= 32) --last;
    line = line.substr(first, last - first);
    if (line.empty()) continue;
    const String where = u"строка " + IntToString(static_cast<long long>(number)) + u": ";
    if (line.front() == u';') {
      AWarnings.push_back(u"комментарий будет удалён, " + where + line);
    } else if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      inSection = true;
    } else if (!inSection) {
      AWarnings.push_back(u"строка вне секций будет удалена, " + where + line);
    }
  }
}

}  // namespace

String CheckTextValue(const String& AOption, const String& AValue, TTextEncoding AEncoding) {
  for (char16_t c : AValue)
    if (c <= 32) return u"Значение " + AOption + u" содержит пробел или управляющий символ";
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
      SectionLoss(*section, true, loss.Warnings);
      for (const String& w : v.Warnings) loss.Warnings.push_back(name + w);
    } else {
      // Whatever the section was meant for, the service skips it and the rewrite drops it.
      loss.DroppedSections.push_back(name + u"(" + SkipText(v.Section, v.Skip) + u")");
    }
  }
  return loss;
}
