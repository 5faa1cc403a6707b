#include "settings/IniFile.h"

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"

namespace {

// Blanks and control characters: everything with a code of 32 or less.
bool IsBlank(char16_t c) { return c <= 32; }

std::u16string_view TrimLeft(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::u16string_view TrimRight(std::u16string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::u16string_view Trim(std::u16string_view s) { return TrimRight(TrimLeft(s)); }

String Folded(std::u16string_view name) {
  String out(name);
  for (char16_t& c : out) c = FoldCase(c);
  return out;
}

}  // namespace

const TIniEntry* TIniSection::Find(std::u16string_view Key) const {
  // From the end: of a repeated key, the last occurrence counts.
  for (size_t i = FEntries.size(); i-- > 0;)
    if (SameTextFolded(FEntries[i].Key, Key)) return &FEntries[i];
  return nullptr;
}

std::vector<TIniEntry> TIniSection::Entries() const { return FEntries; }

void TIniFile::LoadFromBytes(const std::string& Bytes) {
  FEncoding = DetectEncoding(Bytes);
  LoadFromText(DecodeText(Bytes, FEncoding));
}

// One pass over the lines, the rules in the order a reader checks them.
void TIniFile::LoadFromText(const String& Text) {
  Clear();
  FText = Text;
  const std::u16string_view text(FText);
  TIniSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end at CR LF, a lone CR or a lone LF.
    size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const std::u16string_view line = Trim(text.substr(pos, end - pos));
    pos = end + ((end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);

    if (line.empty() || line.front() == u';') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      // A name seen before continues that section, keeping its first spelling and place.
      const std::u16string_view name = Trim(line.substr(1, line.size() - 2));
      auto found = FIndex.emplace(Folded(name), FSections.size());
      if (found.second) {
        FSections.emplace_back();
        FSections.back().FName = name;
      } else {
        ++FSections[found.first->second].FOccurrences;
      }
      current = &FSections[found.first->second];
      continue;
    }
    if (current == nullptr) continue;  // lines before the first section
    TIniEntry entry;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) {
      entry.Key = line;
    } else {
      entry.Key = TrimRight(line.substr(0, eq));
      entry.Value = TrimLeft(line.substr(eq + 1));
      entry.HasValue = true;
    }
    current->FEntries.push_back(entry);
  }
}

String TIniFile::SaveToText() const {
  String out;
  for (const TIniSection& section : FSections) {
    out += u'[';
    out += section.FName;
    out += u"]\r\n";
    for (const TIniEntry& entry : section.FEntries) {
      out += entry.Key;
      if (entry.HasValue) {
        out += u'=';
        out += entry.Value;
      }
      out += u"\r\n";
    }
    out += u"\r\n";
  }
  return out;
}

std::string TIniFile::SaveToBytes() const { return EncodeText(SaveToText(), FEncoding); }

std::vector<String> TIniFile::ReadSections() const {
  std::vector<String> names;
  names.reserve(FSections.size());
  for (const TIniSection& section : FSections) names.emplace_back(section.FName);
  return names;
}

const TIniSection* TIniFile::FindSection(std::u16string_view Section) const {
  const auto it = FIndex.find(Folded(Section));
  return it == FIndex.end() ? nullptr : &FSections[it->second];
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) const {
  const TIniSection* section = FindSection(Section);
  return section != nullptr && section->Find(Ident) != nullptr;
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  const TIniSection* section = FindSection(Section);
  const TIniEntry* entry = section != nullptr ? section->Find(Ident) : nullptr;
  if (entry == nullptr || !entry->HasValue) return Default;
  return String(entry->Value);
}

int32_t TIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) const {
  const TIniSection* section = FindSection(Section);
  const TIniEntry* entry = section != nullptr ? section->Find(Ident) : nullptr;
  int32_t value = Default;
  if (entry != nullptr && entry->HasValue && TryStrToInt32(entry->Value, value)) return value;
  return Default;
}

bool TIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

std::u16string_view TIniFile::Keep(std::u16string_view Text) {
  FWritten.emplace_back(Text);
  return FWritten.back();
}

TIniSection& TIniFile::SectionForWriting(const String& Section) {
  auto found = FIndex.emplace(Folded(Section), FSections.size());
  if (found.second) {
    FSections.emplace_back();
    FSections.back().FName = Keep(Section);
  }
  return FSections[found.first->second];
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TIniSection& section = SectionForWriting(Section);
  auto* entry = const_cast<TIniEntry*>(section.Find(Ident));
  if (entry == nullptr) {
    section.FEntries.emplace_back();
    entry = &section.FEntries.back();
    entry->Key = Keep(Ident);
  }
  entry->Value = Keep(Value);
  entry->HasValue = true;
}

void TIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToString(Value));
}

void TIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

void TIniFile::EraseSection(const String& Section) {
  const auto it = FIndex.find(Folded(Section));
  if (it == FIndex.end()) return;
  FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(it->second));
  Index();
}

void TIniFile::Clear() {
  FSections.clear();
  FIndex.clear();
  FWritten.clear();
}

void TIniFile::Index() {
  FIndex.clear();
  for (size_t i = 0; i < FSections.size(); ++i) FIndex.emplace(Folded(FSections[i].FName), i);
}
