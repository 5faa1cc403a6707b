#pragma once
// The settings file held whole in memory, for a save and for the configuring
// program's look at every line: read by the same line rules and section
// merging as the service's read, looked up by section and key without regard
// to letter case, written back in the encoding it came in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "settings/IniSyntax.h"
#include "settings/TextLines.h"

// One "key=value" line, or a key line without "=" (present, but no value).
struct TIniEntry {
  String Key;
  String Value;
  bool HasValue = false;
};

class TIniSection {
 public:
  const String& Name() const { return FTable->Name(FIndex); }
  // The key's last occurrence in the section, or null.
  const TIniEntry* Find(std::u16string_view AKey) const;
  // Every line of the section in file order, repeated keys included.
  const std::vector<TIniEntry>& Entries() const { return FEntries; }
  // How many times the section's name stood in the file (its lines are merged).
  size_t Occurrences() const { return FTable->Occurrences(FIndex); }

 private:
  friend class TIniFile;
  TIniEntry* FindForWriting(std::u16string_view AKey);

  const TSectionTable* FTable = nullptr;
  uint32_t FIndex = 0;
  std::vector<TIniEntry> FEntries;
};

// Sections point back at the object's table, so it is neither copied nor moved.
class TIniFile : private TIniSink {
 public:
  TIniFile() = default;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // Replaces the content by the file's bytes: encoding by the byte-order mark,
  // then the line rules. Never fails on content.
  void LoadFromBytes(const std::string& ABytes);
  // Replaces the content by already decoded text (the encoding stays).
  void LoadFromText(const String& AText);
  // The whole file in the encoding found, with its mark, CR LF after each line.
  std::string SaveToBytes() const;
  String SaveToText() const;

  TTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TTextEncoding AValue) { FEncoding = AValue; }

  // Section names in the order of their first occurrence, spelled as first written.
  std::vector<String> ReadSections() const;
  const std::vector<TIniSection>& Sections() const { return FSections; }
  const TIniSection* FindSection(std::u16string_view ASection) const;
  bool SectionExists(const String& ASection) const { return FindSection(ASection) != nullptr; }
  // Present even when the key's line has no "=".
  bool ValueExists(const String& ASection, const String& AIdent) const;

  // Default when the key is absent or has no "=".
  String ReadString(const String& ASection, const String& AIdent, const String& ADefault) const;
  // Default also when the value is not an integer (TryStrToInt32).
  int32_t ReadInteger(const String& ASection, const String& AIdent, int32_t ADefault) const;
  // An integer: zero is false, any other true; anything else gives Default.
  bool ReadBool(const String& ASection, const String& AIdent, bool ADefault) const;

  // Creates the section at the end when missing; replaces the key's value
  // (its last occurrence) or appends the key.
  void WriteString(const String& ASection, const String& AIdent, const String& AValue);
  void WriteInteger(const String& ASection, const String& AIdent, int32_t AValue);
  void WriteBool(const String& ASection, const String& AIdent, bool AValue);

  void EraseSection(const String& ASection);
  // Removes every section; the encoding stays.
  void Clear();

 private:
  void SectionAdded(uint32_t AIndex) override;
  void Entry(uint32_t AIndex, const TIniLine& ALine) override;
  const TIniEntry* FindEntry(const String& ASection, const String& AIdent) const;

  TTextEncoding FEncoding = TTextEncoding::Ansi;
  TSectionTable FTable;
  std::vector<TIniSection> FSections;  // in the table's order
};
