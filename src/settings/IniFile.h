#pragma once
// The settings file held whole in memory: read once, looked up by section and
// key without regard to letter case, written back in the encoding it came in.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "settings/PositionIndex.h"
#include "settings/TextEncoding.h"

class TIniFile;

// One "key=value" line, or a key line without "=" (present, but no value).
struct TIniEntry {
  std::u16string_view Key;
  std::u16string_view Value;
  bool HasValue = false;
  uint32_t Next = UINT32_MAX;  // the section's next entry in the file's list
};

class TIniSection {
 public:
  std::u16string_view Name() const { return FName; }
  // The key's last occurrence in the section, or null.
  const TIniEntry* Find(std::u16string_view Key) const;
  // Find for each of Count keys at once, in one walk over the section's lines.
  void FindEach(const std::u16string_view* Keys, size_t Count, const TIniEntry** Found) const;
  // Every line of the section in file order, repeated keys included.
  std::vector<TIniEntry> Entries() const;
  // How many times the section's name stood in the file (its lines are merged).
  size_t Occurrences() const { return FOccurrences; }

 private:
  friend class TIniFile;
  const TIniFile* FOwner = nullptr;
  std::u16string_view FName;
  uint32_t FFirst = UINT32_MAX, FLast = UINT32_MAX;  // chain of its entries
  size_t FHash = 0;                                  // of its folded name
  size_t FOccurrences = 1;
};

// Texts are views into text the object owns, and sections point back at it,
// so it is neither copied nor moved.
class TIniFile {
 public:
  TIniFile() = default;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // Replaces the content by the file's bytes: encoding by the byte-order mark,
  // then the line rules. Never fails on content.
  void LoadFromBytes(const std::string& Bytes);
  // The same, letting go of the bytes once they are decoded, before the lines
  // are read: a read then never holds the file twice over.
  void LoadFromBytes(std::string&& Bytes);
  // Replaces the content by already decoded text (the encoding stays).
  void LoadFromText(String Text);
  // The whole file in the encoding found, with its mark, CR LF after each line.
  std::string SaveToBytes() const;
  String SaveToText() const;

  TTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TTextEncoding Value) { FEncoding = Value; }

  // Section names in the order of their first occurrence, spelled as first written.
  std::vector<String> ReadSections() const;
  const std::vector<TIniSection>& Sections() const { return FSections; }
  const TIniSection* FindSection(std::u16string_view Section) const;
  bool SectionExists(const String& Section) const { return FindSection(Section) != nullptr; }
  // Present even when the key's line has no "=".
  bool ValueExists(const String& Section, const String& Ident) const;

  // Default when the key is absent or has no "=".
  String ReadString(const String& Section, const String& Ident, const String& Default) const;
  // Default also when the value is not an integer (TryStrToInt32).
  int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default) const;
  // An integer: zero is false, any other true; anything else gives Default.
  bool ReadBool(const String& Section, const String& Ident, bool Default) const;

  // Creates the section at the end when missing; replaces the key's value
  // (its last occurrence) or appends the key.
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int32_t Value);
  void WriteBool(const String& Section, const String& Ident, bool Value);

  void EraseSection(const String& Section);
  // Removes every section; the encoding stays.
  void Clear();

 private:
  friend class TIniSection;
  void Decode(const std::string& Bytes);
  void Parse();
  void Reserve(std::u16string_view Text);
  uint32_t FindSection(std::u16string_view Section, size_t Hash) const;  // position or kNone
  TIniSection& AddSection(std::u16string_view Name, size_t Hash);
  TIniSection& SectionForWriting(const String& Section);
  TIniEntry& Append(TIniSection& Section);
  std::u16string_view Keep(std::u16string_view Text);
  void Index();

  TTextEncoding FEncoding = TTextEncoding::Ansi;
  String FText;                 // the text as loaded; entries point into it
  std::deque<String> FWritten;  // texts written since; a deque never moves them
  std::vector<TIniSection> FSections;
  std::vector<TIniEntry> FEntries;  // of all sections, in the order read or written
  TPositionIndex FIndex;            // section positions by folded name
};
