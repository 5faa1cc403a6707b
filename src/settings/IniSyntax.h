#pragma once
// From lines to sections and key lines: the one home of the settings file's
// syntax for every reader and writer of it (the service's streaming read, the
// INI object of a save and of the configuring program). The line rule, names
// letter case aside, the integer syntax, and the sections by name, where a
// name that stands again continues the earlier section.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "settings/TextLines.h"

enum class TIniLineKind { Ignored, Section, Entry };

// One line as the rules read it; texts are views into the line.
struct TIniLine {
  TIniLineKind Kind = TIniLineKind::Ignored;
  std::u16string_view Name;   // the section's name, or the key
  std::u16string_view Value;  // after "=", when HasValue
  bool HasValue = false;
};

// Blanks and control characters (codes of 32 or less) count as spaces.
std::u16string_view TrimIniLeft(std::u16string_view AS);
std::u16string_view TrimIniRight(std::u16string_view AS);

// A line without its line break: empty and ";" lines are ignored, "[name]"
// opens a section, anything else is a key, with a value after its first "=".
TIniLine ParseIniLine(std::u16string_view ALine);

// Section and key names match without regard to letter case, for non-Latin
// letters too (Cyrillic section names of a Russian shop's file), by a fixed
// table, so the match is the same on every system and code page: simple,
// one-to-one folding of Latin, Greek, Cyrillic, Armenian and full-width Latin.
char16_t FoldCase(char16_t AC);
bool SameTextFolded(std::u16string_view AA, std::u16string_view AB);

// The one integer syntax of the settings (section names, key values, command
// arguments). Accepts: leading spaces (not tabs), an optional "+" or "-", then
// either decimal digits within the signed 32-bit range or one to eight
// hexadecimal digits after "$", "x", "X", "0x" or "0X", taken as a 32-bit
// pattern ($FFFFFFFF is -1). Nothing may follow. False leaves Value unchanged.
bool TryStrToInt32(std::u16string_view AText, int32_t& AValue);

// Positions in a list, found by a value of the element there: an
// open-addressing table of positions only, so that building it costs no
// allocation per element (TSectionTable by name, TRegisterHolders by value).
class TPositionIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for Count entries, kept at most half full.
  explicit TPositionIndex(size_t ACount = 0) { Reset(ACount); }
  void Reset(size_t ACount);
  // True when one more entry would fill the table beyond half.
  bool Full() const { return 2 * (FCount + 1) > FSlots.size(); }

  // The entry whose value Same(entry) says is equal, or kNone.
  template <class SameValue>
  uint32_t Find(size_t AHash, SameValue ASame) const {
    for (size_t i = AHash & FMask;; i = (i + 1) & FMask) {
      const uint32_t slot = FSlots[i];
      if (slot == 0) return kNone;
      if (ASame(slot - 1)) return slot - 1;
    }
  }
  void Add(size_t AHash, uint32_t AEntry) {
    size_t i = AHash & FMask;
    while (FSlots[i] != 0) i = (i + 1) & FMask;
    FSlots[i] = AEntry + 1;
    ++FCount;
  }

  static size_t HashOf(int32_t AValue) { return Mix(static_cast<uint32_t>(AValue)); }
  static size_t HashOf(std::u16string_view AText) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char16_t c : AText) h = (h ^ c) * 1099511628211ull;
    return Mix(h);
  }
  // The same over the folded code units: a name, letter case aside.
  static size_t HashOfFolded(std::u16string_view AText);

 private:
  // Spreads every input bit over the low bits that choose the slot (MurmurHash3's finaliser).
  static size_t Mix(uint64_t AH) {
    AH ^= AH >> 33;
    AH *= 0xFF51AFD7ED558CCDull;
    AH ^= AH >> 33;
    AH *= 0xC4CEB9FE1A85EC53ull;
    AH ^= AH >> 33;
    return static_cast<size_t>(AH);
  }

  std::vector<uint32_t> FSlots;  // entry + 1; 0 is an empty slot
  size_t FMask = 0;
  size_t FCount = 0;
};

// The sections of a file by name, letter case aside; a section keeps its first
// place and spelling.
class TSectionTable {
 public:
  static constexpr uint32_t kNone = TPositionIndex::kNone;

  // Room for Count sections without growing.
  void Reserve(size_t ACount);
  // The section of a section line: the earlier one of that name (counted once
  // more) or a new one at the end. Added: whether it is new.
  uint32_t Open(std::u16string_view AName, bool& AAdded);
  // The section of that name, or kNone.
  uint32_t Find(std::u16string_view AName) const;
  // A new section at the end; the name must not be there yet.
  uint32_t Add(std::u16string_view AName);
  void Erase(uint32_t AIndex);
  void Clear();

  size_t Count() const { return FNames.size(); }
  // As first written.
  const String& Name(uint32_t AIndex) const { return FNames[AIndex]; }
  // How many section lines gave this name.
  uint32_t Occurrences(uint32_t AIndex) const { return FOccurrences[AIndex]; }

 private:
  uint32_t Find(std::u16string_view AName, size_t AHash) const;
  void Reindex();

  std::vector<String> FNames;
  std::vector<uint32_t> FOccurrences;
  TPositionIndex FIndex;  // positions by folded name
};

class TIniSink {
 public:
  virtual ~TIniSink() = default;
  // A section line of a name not seen before: section Index of the table.
  virtual void SectionAdded(uint32_t AIndex) = 0;
  // A key line of section Index; lines before the first section are not read.
  virtual void Entry(uint32_t AIndex, const TIniLine& ALine) = 0;
};

// The rules applied to a file's lines one by one.
class TIniReader : public TLineSink {
 public:
  TIniReader(TSectionTable& ASections, TIniSink& ASink) : FSections(ASections), FSink(ASink) {}
  void Line(std::u16string_view AText) override;

 private:
  TSectionTable& FSections;
  TIniSink& FSink;
  uint32_t FCurrent = TSectionTable::kNone;
};
