/*
 * Turns settings lines into sections and key lines, and holds the name matching and integer
 * reading that go with them. The reader parses each line and hands section names to the table,
 * which finds an earlier section by hashing the folded name and then comparing folded text.
 * Lookups need the same folding in both steps, and an index rebuilt when positions shift. Parsed
 * lines are views, so a sink must copy what it keeps.
 */
#include "settings/IniSyntax.h"

namespace {

bool IsBlank(char16_t AC) { return AC <= 32; }

// Blocks where capital and small letters alternate, capital on the even
// (or odd) code point.
bool InPairedBlock(char16_t AC, char16_t AFirst, char16_t ALast) { return AC >= AFirst && AC <= ALast; }

// One code unit gives one code unit, so folding never changes a length; codes without a rule come
// back as they are.
char16_t FoldNonAscii(char16_t AC) {
  // Latin-1 Supplement: À..Þ except ×.
  if (AC >= 0x00C0 && AC <= 0x00DE && AC != 0x00D7) return static_cast<char16_t>(AC + 0x20);
  if (AC < 0x0100) return AC;
  // Latin Extended-A.
  if (AC < 0x0180) {
    if (AC == 0x0178) return 0x00FF;
    // Capitals are even here, so setting the low bit gives the small letter: 0x0100 becomes
    // 0x0101. The gaps leave out 0x0130, 0x0131 and 0x0138, which do not pair this way.
    if ((AC >= 0x0100 && AC <= 0x012F) || (AC >= 0x0132 && AC <= 0x0137) || (AC >= 0x014A && AC <= 0x0177))
      return static_cast<char16_t>(AC | 1);
    // In these runs the capital is the odd code, so it moves up by one: 0x0139 becomes 0x013A.
    if ((AC >= 0x0139 && AC <= 0x0148) || (AC >= 0x0179 && AC <= 0x017E))
      return (AC & 1) ? static_cast<char16_t>(AC + 1) : AC;
    return AC;
  }
  // Greek.
  if (AC >= 0x0370 && AC < 0x0400) {
    if (AC == 0x0386) return 0x03AC;
    if (AC >= 0x0388 && AC <= 0x038A) return static_cast<char16_t>(AC + 0x25);
    if (AC == 0x038C) return 0x03CC;
    if (AC == 0x038E || AC == 0x038F) return static_cast<char16_t>(AC + 0x3F);
    if (AC >= 0x0391 && AC <= 0x03AB && AC != 0x03A2) return static_cast<char16_t>(AC + 0x20);
    if (InPairedBlock(AC, 0x03D8, 0x03EF)) return static_cast<char16_t>(AC | 1);
    return AC;
  }
  // Cyrillic and Cyrillic Supplement.
  if (AC >= 0x0400 && AC < 0x0530) {
    if (AC <= 0x040F) return static_cast<char16_t>(AC + 0x50);
    if (AC <= 0x042F) return static_cast<char16_t>(AC + 0x20);
    if (InPairedBlock(AC, 0x0460, 0x0481) || InPairedBlock(AC, 0x048A, 0x04BF) || InPairedBlock(AC, 0x04D0, 0x052F))
      return static_cast<char16_t>(AC | 1);
    if (AC == 0x04C0) return 0x04CF;
    if (AC >= 0x04C1 && AC <= 0x04CE) return (AC & 1) ? static_cast<char16_t>(AC + 1) : AC;
    return AC;
  }
  // Armenian.
  if (AC >= 0x0531 && AC <= 0x0556) return static_cast<char16_t>(AC + 0x30);
  // Latin Extended Additional.
  if (InPairedBlock(AC, 0x1E00, 0x1E95) || InPairedBlock(AC, 0x1EA0, 0x1EFF)) return static_cast<char16_t>(AC | 1);
  // Full-width Latin capitals.
  if (AC >= 0xFF21 && AC <= 0xFF3A) return static_cast<char16_t>(AC + 0x20);
  return AC;
}

int HexDigit(char16_t AC) {
  if (AC >= u'0' && AC <= u'9') return AC - u'0';
  if (AC >= u'a' && AC <= u'f') return AC - u'a' + 10;
  if (AC >= u'A' && AC <= u'F') return AC - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string_view TrimIniLeft(std::u16string_view AS) {
  size_t i = 0;
  while (i < AS.size() && IsBlank(AS[i])) ++i;
  return AS.substr(i);
}

std::u16string_view TrimIniRight(std::u16string_view AS) {
  size_t n = AS.size();
  while (n > 0 && IsBlank(AS[n - 1])) --n;
  return AS.substr(0, n);
}

TIniLine ParseIniLine(std::u16string_view ALine) {
  TIniLine parsed;
  const std::u16string_view line = TrimIniRight(TrimIniLeft(ALine));
  if (line.empty() || line.front() == u';') return parsed;
  // Tested before the search for "=", so "[a=b]" is a section named "a=b" and not a key.
  if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
    parsed.Kind = TIniLineKind::Section;
    parsed.Name = TrimIniRight(TrimIniLeft(line.substr(1, line.size() - 2)));
    return parsed;
  }
  parsed.Kind = TIniLineKind::Entry;
  const size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) {
    parsed.Name = line;
  } else {
    // Only the sides next to the "=" still need trimming: " k = a=b " gives the key "k" and the
    // value "a=b".
    parsed.Name = TrimIniRight(line.substr(0, eq));
    parsed.Value = TrimIniLeft(line.substr(eq + 1));
    parsed.HasValue = true;
  }
  return parsed;
}

char16_t FoldCase(char16_t AC) {
  if (AC < 0x80) return (AC >= u'A' && AC <= u'Z') ? static_cast<char16_t>(AC + 0x20) : AC;
  return FoldNonAscii(AC);
}

bool SameTextFolded(std::u16string_view AA, std::u16string_view AB) {
  if (AA.size() != AB.size()) return false;
  for (size_t i = 0; i < AA.size(); ++i)
    if (AA[i] != AB[i] && FoldCase(AA[i]) != FoldCase(AB[i])) return false;
  return true;
}

bool TryStrToInt32(std::u16string_view AText, int32_t& AValue) {
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n && AText[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (AText[i] == u'+' || AText[i] == u'-')) {
    negative = AText[i] == u'-';
    ++i;
  }
  // All arithmetic is unsigned: the magnitude of the minimum does not fit in
  // int32_t, and a hexadecimal pattern is negated modulo 2^32.
  uint32_t result = 0;
  if (i < n && (AText[i] == u'$' || AText[i] == u'x' || AText[i] == u'X' ||
                (AText[i] == u'0' && i + 1 < n && (AText[i + 1] == u'x' || AText[i + 1] == u'X')))) {
    i += AText[i] == u'0' ? 2 : 1;
    const size_t first = i;
    for (; i < n; ++i) {
      const int d = HexDigit(AText[i]);
      // Leading zeros count as digits, so nine digits are refused even when the value would fit;
      // with eight at most, the shift loses no bits.
      if (d < 0 || i - first >= 8) return false;
      result = (result << 4) | static_cast<uint32_t>(d);
    }
    if (i == first) return false;
  } else {
    const size_t first = i;
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < n; ++i) {
      if (AText[i] < u'0' || AText[i] > u'9') return false;
      const uint32_t d = static_cast<uint32_t>(AText[i] - u'0');
      // Checked before multiplying, so nothing wraps: after 214748364 a digit 8 is refused without
      // a minus, as (2147483647 - 8) / 10 is 214748363, and accepted with one.
      if (result > (limit - d) / 10) return false;
      result = result * 10 + d;
    }
    if (i == first) return false;
  }
  AValue = static_cast<int32_t>(negative ? 0u - result : result);
  return true;
}

void TPositionIndex::Reset(size_t ACount) {
  // A power of two lets a mask pick the slot, and the margin keeps some slots empty, without which
  // a search for an absent value would not end. Seven entries get 16 slots, eight get 32.
  size_t size = 16;
  while (size < 2 * ACount + 2) size *= 2;
  FSlots.assign(size, 0);
  FMask = size - 1;
  FCount = 0;
}

// Must fold just as SameTextFolded does, or names that differ only in case would start at
// different slots and be missed.
size_t TPositionIndex::HashOfFolded(std::u16string_view AText) {
  uint64_t h = 14695981039346656037ull;
  for (char16_t c : AText) h = (h ^ FoldCase(c)) * 1099511628211ull;
  return Mix(h);
}

void TSectionTable::Reserve(size_t ACount) {
  FNames.reserve(ACount);
  FOccurrences.reserve(ACount);
  // A reset drops the stored positions, so it is done only while there are no names; a filled
  // table grows later, in Open.
  if (FNames.empty()) FIndex.Reset(ACount);
}

uint32_t TSectionTable::Open(std::u16string_view AName, bool& AAdded) {
  const size_t hash = TPositionIndex::HashOfFolded(AName);
  const uint32_t known = Find(AName, hash);
  AAdded = known == kNone;
  if (!AAdded) {
    ++FOccurrences[known];
    return known;
  }
  const auto index = static_cast<uint32_t>(FNames.size());
  FNames.emplace_back(AName);
  FOccurrences.push_back(1);
  if (FIndex.Full())
    Reindex();  // grown to hold the new one as well
  else
    FIndex.Add(hash, index);
  return index;
}

uint32_t TSectionTable::Find(std::u16string_view AName) const {
  return Find(AName, TPositionIndex::HashOfFolded(AName));
}

uint32_t TSectionTable::Add(std::u16string_view AName) {
  bool added = false;
  return Open(AName, added);
}

uint32_t TSectionTable::Find(std::u16string_view AName, size_t AHash) const {
  return FIndex.Find(AHash, [&](uint32_t AI) { return SameTextFolded(FNames[AI], AName); });
}

// Later sections move down by one, so positions held elsewhere go stale and the index is rebuilt.
// The position given must be below Count.
void TSectionTable::Erase(uint32_t AIndex) {
  FNames.erase(FNames.begin() + AIndex);
  FOccurrences.erase(FOccurrences.begin() + AIndex);
  Reindex();
}

void TSectionTable::Clear() {
  FNames.clear();
  FOccurrences.clear();
  FIndex.Reset(0);
}

void TSectionTable::Reindex() {
  // Asking for twice the names makes rebuilding rare while sections are added: nine names ask for
  // 18 entries and get 64 slots.
  FIndex.Reset(2 * FNames.size());
  for (size_t i = 0; i < FNames.size(); ++i)
    FIndex.Add(TPositionIndex::HashOfFolded(FNames[i]), static_cast<uint32_t>(i));
}

void TIniReader::Line(std::u16string_view AText) {
  const TIniLine line = ParseIniLine(AText);
  if (line.Kind == TIniLineKind::Section) {
    bool added = false;
    // A repeated name yields the earlier position, so the keys that follow join that section and
    // the sink is not told of a new one.
    FCurrent = FSections.Open(line.Name, added);
    if (added) FSink.SectionAdded(FCurrent);
  } else if (line.Kind == TIniLineKind::Entry && FCurrent != TSectionTable::kNone) {
    FSink.Entry(FCurrent, line);
  }
}
