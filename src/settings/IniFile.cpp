#include "settings/IniFile.h"

#include "settings/CaseFold.h"
#include "settings/IniLine.h"
#include "settings/IntegerSyntax.h"

namespace {

const uint32_t kNone = UINT32_MAX;

// The line that starts at Pos, without its line break (CR LF, a lone CR or a
// lone LF); Pos moves past the break.
std::u16string_view NextLine(std::u16string_view text, size_t& pos) {
  size_t end = pos;
  while (end < text.size() && !IsIniLineBreak(text[end])) ++end;
  const std::u16string_view line = text.substr(pos, end - pos);
  pos = end + ((end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);
  return line;
}

}  // namespace

const TIniEntry* TIniSection::Find(std::u16string_view Key) const {
  // Of a repeated key the last occurrence counts, so the whole chain is walked.
  const TIniEntry* found = nullptr;
  for (uint32_t i = FFirst; i != kNone;) {
    const TIniEntry& entry = FOwner->FEntries[i];
    if (SameTextFolded(entry.Key, Key)) found = &entry;
    i = entry.Next;
  }
  return found;
}

void TIniSection::FindEach(const std::u16string_view* Keys, size_t Count, const TIniEntry** Found) const {
  for (size_t k = 0; k < Count; ++k) Found[k] = nullptr;
  for (uint32_t i = FFirst; i != kNone;) {
    const TIniEntry& entry = FOwner->FEntries[i];
    for (size_t k = 0; k < Count; ++k)
      if (entry.Key.size() == Keys[k].size() && SameTextFolded(entry.Key, Keys[k])) Found[k] = &entry;
    i = entry.Next;
  }
}

std::vector<TIniEntry> TIniSection::Entries() const {
  std::vector<TIniEntry> entries;
  for (uint32_t i = FFirst; i != kNone; i = FOwner->FEntries[i].Next) entries.push_back(FOwner->FEntries[i]);
  return entries;
}

void TIniFile::LoadFromBytes(const std::string& Bytes) {
  Decode(Bytes);
  Parse();
}

void TIniFile::LoadFromBytes(std::string&& Bytes) {
  Decode(Bytes);
  std::string().swap(Bytes);
  Parse();
}

void TIniFile::Decode(const std::string& Bytes) {
  Clear();  // before the text changes: entries point into it
  FEncoding = DetectEncoding(Bytes);
  DecodeTextInto(Bytes, FEncoding, FText);
}

void TIniFile::LoadFromText(String Text) {
  Clear();
  FText = std::move(Text);
  Parse();
}

// One pass over the lines, the rules in the order a reader checks them.
void TIniFile::Parse() {
  const std::u16string_view text(FText);
  Reserve(text);
  TIniSection* current = nullptr;
  for (size_t pos = 0; pos < text.size();) {
    const TIniLine line = ParseIniLine(NextLine(text, pos));
    if (line.Kind == TIniLineKind::Ignored) continue;
    if (line.Kind == TIniLineKind::Section) {
      // A name seen before continues that section, keeping its first spelling and place.
      const size_t hash = FoldedNameHash(line.Name);
      const uint32_t known = FindSection(line.Name, hash);
      if (known != TPositionIndex::kNone) {
        current = &FSections[known];
        ++current->FOccurrences;
      } else {
        current = &AddSection(line.Name, hash);
      }
      continue;
    }
    if (current == nullptr) continue;  // lines before the first section
    TIniEntry& entry = Append(*current);
    entry.Key = line.Name;
    entry.Value = line.Value;
    entry.HasValue = line.HasValue;
  }
}

// Room for every section and key line before the first is read: lists grown
// line by line would take their memory several times over, each time fresh.
void TIniFile::Reserve(std::u16string_view Text) {
  size_t sections = 0, entries = 0;
  for (size_t pos = 0; pos < Text.size();) {
    const TIniLineKind kind = ParseIniLine(NextLine(Text, pos)).Kind;
    if (kind == TIniLineKind::Ignored) continue;
    ++(kind == TIniLineKind::Section ? sections : entries);
  }
  FSections.reserve(sections);
  FEntries.reserve(entries);
  FIndex.Reset(sections);
}

TIniSection& TIniFile::AddSection(std::u16string_view Name, size_t Hash) {
  FSections.emplace_back();
  TIniSection& added = FSections.back();
  added.FOwner = this;
  added.FName = Name;
  added.FHash = Hash;
  if (FIndex.Full())
    Index();  // grown to hold the new one as well
  else
    FIndex.Add(added.FHash, static_cast<uint32_t>(FSections.size() - 1));
  return added;
}

TIniEntry& TIniFile::Append(TIniSection& Section) {
  const auto index = static_cast<uint32_t>(FEntries.size());
  FEntries.emplace_back();
  if (Section.FLast == kNone)
    Section.FFirst = index;
  else
    FEntries[Section.FLast].Next = index;
  Section.FLast = index;
  return FEntries.back();
}

String TIniFile::SaveToText() const {
  String out;
  for (const TIniSection& section : FSections) {
    out += u'[';
    out += section.FName;
    out += u"]\r\n";
    for (uint32_t i = section.FFirst; i != kNone; i = FEntries[i].Next) {
      const TIniEntry& entry = FEntries[i];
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
  for (const TIniSection& section : FSections) names.emplace_back(section.Name());
  return names;
}

const TIniSection* TIniFile::FindSection(std::u16string_view Section) const {
  const uint32_t found = FindSection(Section, FoldedNameHash(Section));
  return found == TPositionIndex::kNone ? nullptr : &FSections[found];
}

uint32_t TIniFile::FindSection(std::u16string_view Section, size_t Hash) const {
  return FIndex.Find(Hash, [&](uint32_t i) { return SameTextFolded(FSections[i].Name(), Section); });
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
  const size_t hash = FoldedNameHash(Section);
  const uint32_t known = FindSection(Section, hash);
  if (known != TPositionIndex::kNone) return FSections[known];
  return AddSection(Keep(Section), hash);
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TIniSection& section = SectionForWriting(Section);
  auto* entry = const_cast<TIniEntry*>(section.Find(Ident));
  if (entry == nullptr) {
    const std::u16string_view key = Keep(Ident);
    entry = &Append(section);
    entry->Key = key;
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
  const TIniSection* known = FindSection(Section);
  if (known == nullptr) return;
  FSections.erase(FSections.begin() + (known - FSections.data()));
  Index();
}

void TIniFile::Clear() {
  FSections.clear();
  FEntries.clear();
  FWritten.clear();
  FIndex.Reset(0);
}

void TIniFile::Index() {
  FIndex.Reset(FSections.size() * 2);
  for (size_t i = 0; i < FSections.size(); ++i) FIndex.Add(FSections[i].FHash, static_cast<uint32_t>(i));
}
