#include "settings/IniFile.h"

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"

const TIniEntry* TIniSection::Find(std::u16string_view Key) const {
  // Of a repeated key the last occurrence counts.
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (SameTextFolded(it->Key, Key)) return &*it;
  return nullptr;
}

TIniEntry* TIniSection::FindForWriting(std::u16string_view Key) { return const_cast<TIniEntry*>(Find(Key)); }

void TIniFile::LoadFromBytes(const std::string& Bytes) {
  Clear();
  TIniReader reader(FTable, *this);
  TTextLines lines(reader);
  lines.Feed(Bytes.data(), Bytes.size());
  lines.Finish();
  FEncoding = DetectEncoding(Bytes);
}

void TIniFile::LoadFromText(const String& Text) {
  Clear();
  TIniReader reader(FTable, *this);
  SplitLines(Text, reader);
}

void TIniFile::SectionAdded(uint32_t Index) {
  FSections.emplace_back();
  FSections.back().FTable = &FTable;
  FSections.back().FIndex = Index;
}

void TIniFile::Entry(uint32_t Index, const TIniLine& Line) {
  FSections[Index].FEntries.push_back({String(Line.Name), String(Line.Value), Line.HasValue});
}

String TIniFile::SaveToText() const {
  String out;
  for (const TIniSection& section : FSections) {
    out += u'[';
    out += section.Name();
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
  for (const TIniSection& section : FSections) names.push_back(section.Name());
  return names;
}

const TIniSection* TIniFile::FindSection(std::u16string_view Section) const {
  const uint32_t found = FTable.Find(Section);
  return found == TSectionTable::kNone ? nullptr : &FSections[found];
}

const TIniEntry* TIniFile::FindEntry(const String& Section, const String& Ident) const {
  const TIniSection* section = FindSection(Section);
  return section != nullptr ? section->Find(Ident) : nullptr;
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) const {
  return FindEntry(Section, Ident) != nullptr;
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  const TIniEntry* entry = FindEntry(Section, Ident);
  return entry != nullptr && entry->HasValue ? entry->Value : Default;
}

int32_t TIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) const {
  const TIniEntry* entry = FindEntry(Section, Ident);
  int32_t value = Default;
  if (entry != nullptr && entry->HasValue && TryStrToInt32(entry->Value, value)) return value;
  return Default;
}

bool TIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  uint32_t index = FTable.Find(Section);
  if (index == TSectionTable::kNone) {
    index = FTable.Add(Section);
    SectionAdded(index);
  }
  TIniSection& section = FSections[index];
  TIniEntry* entry = section.FindForWriting(Ident);
  if (entry == nullptr) {
    section.FEntries.push_back({Ident, String(), false});
    entry = &section.FEntries.back();
  }
  entry->Value = Value;
  entry->HasValue = true;
}

void TIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToString(Value));
}

void TIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

void TIniFile::EraseSection(const String& Section) {
  const uint32_t index = FTable.Find(Section);
  if (index == TSectionTable::kNone) return;
  FTable.Erase(index);
  FSections.erase(FSections.begin() + index);
  for (size_t i = index; i < FSections.size(); ++i) FSections[i].FIndex = static_cast<uint32_t>(i);
}

void TIniFile::Clear() {
  FTable.Clear();
  FSections.clear();
}
