/*
 * Keeps an INI text in memory as sections and entries in their order, to be read, changed and
 * written out again. A load clears the old content, then the reader calls SectionAdded and Entry
 * as it meets sections and key lines. FTable finds a section by name and FSections holds its
 * entries under the same index, so both must change together. Saving writes only these sections
 * and entries.
 */
#include "settings/IniFile.h"

#include "settings/IniSyntax.h"

const TIniEntry* TIniSection::Find(std::u16string_view AKey) const {
  // Of a repeated key the last occurrence counts.
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (SameTextFolded(it->Key, AKey)) return &*it;
  return nullptr;
}

// Shares the lookup of Find, so a write to a repeated key changes the occurrence that reads
// return. The cast is sound because this method is not const.
TIniEntry* TIniSection::FindForWriting(std::u16string_view AKey) { return const_cast<TIniEntry*>(Find(AKey)); }

void TIniFile::LoadFromBytes(const std::string& ABytes) {
  Clear();
  TIniReader reader(FTable, *this);
  TTextLines lines(reader);
  lines.Feed(ABytes.data(), ABytes.size());
  lines.Finish();
  // SaveToBytes encodes with this value. LoadFromText and Clear leave it alone, so the encoding of
  // an earlier byte load carries over.
  FEncoding = DetectEncoding(ABytes);
}

void TIniFile::LoadFromText(const String& AText) {
  Clear();
  TIniReader reader(FTable, *this);
  SplitLines(AText, reader);
}

// AIndex must be the position appended here; WriteString calls this too, for a section it has just
// added to the table.
void TIniFile::SectionAdded(uint32_t AIndex) {
  FSections.emplace_back();
  FSections.back().FTable = &FTable;
  FSections.back().FIndex = AIndex;
}

void TIniFile::Entry(uint32_t AIndex, const TIniLine& ALine) {
  FSections[AIndex].FEntries.push_back({String(ALine.Name), String(ALine.Value), ALine.HasValue});
}

String TIniFile::SaveToText() const {
  String out;
  for (const TIniSection& section : FSections) {
    out += u'[';
    out += section.Name();
    out += u"]\r\n";
    for (const TIniEntry& entry : section.FEntries) {
      out += entry.Key;
      // A key without a value is written bare, while one with an empty value keeps its equals
      // sign.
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

const TIniSection* TIniFile::FindSection(std::u16string_view ASection) const {
  const uint32_t found = FTable.Find(ASection);
  return found == TSectionTable::kNone ? nullptr : &FSections[found];
}

const TIniEntry* TIniFile::FindEntry(const String& ASection, const String& AIdent) const {
  const TIniSection* section = FindSection(ASection);
  return section != nullptr ? section->Find(AIdent) : nullptr;
}

bool TIniFile::ValueExists(const String& ASection, const String& AIdent) const {
  return FindEntry(ASection, AIdent) != nullptr;
}

String TIniFile::ReadString(const String& ASection, const String& AIdent, const String& ADefault) const {
  const TIniEntry* entry = FindEntry(ASection, AIdent);
  // A key without a value gives ADefault, though ValueExists is true for it; an empty value is
  // returned as empty.
  return entry != nullptr && entry->HasValue ? entry->Value : ADefault;
}

int32_t TIniFile::ReadInteger(const String& ASection, const String& AIdent, int32_t ADefault) const {
  const TIniEntry* entry = FindEntry(ASection, AIdent);
  int32_t value = ADefault;
  if (entry != nullptr && entry->HasValue && TryStrToInt32(entry->Value, value)) return value;
  return ADefault;
}

// Any number but 0 is true, so 2 and -1 are too; a value that does not parse as a number gives
// ADefault.
bool TIniFile::ReadBool(const String& ASection, const String& AIdent, bool ADefault) const {
  return ReadInteger(ASection, AIdent, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const String& ASection, const String& AIdent, const String& AValue) {
  uint32_t index = FTable.Find(ASection);
  if (index == TSectionTable::kNone) {
    index = FTable.Add(ASection);
    SectionAdded(index);
  }
  // Taken only after a missing section was added, since growing FSections may move its elements.
  TIniSection& section = FSections[index];
  TIniEntry* entry = section.FindForWriting(AIdent);
  if (entry == nullptr) {
    section.FEntries.push_back({AIdent, String(), false});
    entry = &section.FEntries.back();
  }
  entry->Value = AValue;
  entry->HasValue = true;
}

void TIniFile::WriteInteger(const String& ASection, const String& AIdent, int32_t AValue) {
  WriteString(ASection, AIdent, IntToString(AValue));
}

void TIniFile::WriteBool(const String& ASection, const String& AIdent, bool AValue) {
  WriteString(ASection, AIdent, AValue ? u"1" : u"0");
}

void TIniFile::EraseSection(const String& ASection) {
  const uint32_t index = FTable.Find(ASection);
  if (index == TSectionTable::kNone) return;
  FTable.Erase(index);
  FSections.erase(FSections.begin() + index);
  // The sections behind the erased one moved down by one, so their stored indexes must follow:
  // with index 1 erased, the former section 2 becomes 1.
  for (size_t i = index; i < FSections.size(); ++i) FSections[i].FIndex = static_cast<uint32_t>(i);
}

void TIniFile::Clear() {
  FTable.Clear();
  FSections.clear();
}
