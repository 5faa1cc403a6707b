/*
 * Compares texts without regard to letter case by folding each UTF-16 unit to its small letter
 * through fixed code-point ranges, whatever the locale. SameTextFolded folds only the units that
 * differ, and FoldCase hands everything past ASCII to FoldNonAscii. One unit folds to exactly one
 * unit, and a unit outside the ranges stays as it is.
 */
#include "settings/CaseFold.h"

namespace {

// Blocks where capital and small letters alternate, capital on the even
// (or odd) code point.
bool InPairedBlock(char16_t AC, char16_t AFirst, char16_t ALast) { return AC >= AFirst && AC <= ALast; }

char16_t FoldNonAscii(char16_t AC) {
  // Latin-1 Supplement: À..Þ except ×.
  if (AC >= 0x00C0 && AC <= 0x00DE && AC != 0x00D7) return static_cast<char16_t>(AC + 0x20);
  if (AC < 0x0100) return AC;
  // Latin Extended-A.
  if (AC < 0x0180) {
    if (AC == 0x0178) return 0x00FF;
    // Capitals are even here, so setting the low bit gives the small letter and leaves a small one
    // alone: 0x0100 and 0x0101 both give 0x0101. The gaps keep 0x0130, 0x0131 and 0x0138 out of
    // the pairing.
    if ((AC >= 0x0100 && AC <= 0x012F) || (AC >= 0x0132 && AC <= 0x0137) || (AC >= 0x014A && AC <= 0x0177))
      return static_cast<char16_t>(AC | 1);
    // Here the capitals are odd: 0x0139 gives 0x013A, where setting the low bit would change
    // nothing.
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

}  // namespace

char16_t FoldCase(char16_t AC) {
  if (AC < 0x80) return (AC >= u'A' && AC <= u'Z') ? static_cast<char16_t>(AC + 0x20) : AC;
  return FoldNonAscii(AC);
}

// Lengths can be compared first because folding keeps them; two empty texts are the same.
bool SameTextFolded(std::u16string_view AA, std::u16string_view AB) {
  if (AA.size() != AB.size()) return false;
  for (size_t i = 0; i < AA.size(); ++i)
    if (AA[i] != AB[i] && FoldCase(AA[i]) != FoldCase(AB[i])) return false;
  return true;
}
