#include "settings/CaseFold.h"

namespace {

// Blocks where capital and small letters alternate, capital on the even
// (or odd) code point.
bool InPairedBlock(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

char16_t FoldNonAscii(char16_t c) {
  // Latin-1 Supplement: À..Þ except ×.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  if (c < 0x0100) return c;
  // Latin Extended-A.
  if (c < 0x0180) {
    if (c == 0x0178) return 0x00FF;
    if ((c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177))
      return static_cast<char16_t>(c | 1);
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    return c;
  }
  // Greek.
  if (c >= 0x0370 && c < 0x0400) {
    if (c == 0x0386) return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A) return static_cast<char16_t>(c + 0x25);
    if (c == 0x038C) return 0x03CC;
    if (c == 0x038E || c == 0x038F) return static_cast<char16_t>(c + 0x3F);
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return static_cast<char16_t>(c + 0x20);
    if (InPairedBlock(c, 0x03D8, 0x03EF)) return static_cast<char16_t>(c | 1);
    return c;
  }
  // Cyrillic and Cyrillic Supplement.
  if (c >= 0x0400 && c < 0x0530) {
    if (c <= 0x040F) return static_cast<char16_t>(c + 0x50);
    if (c <= 0x042F) return static_cast<char16_t>(c + 0x20);
    if (InPairedBlock(c, 0x0460, 0x0481) || InPairedBlock(c, 0x048A, 0x04BF) || InPairedBlock(c, 0x04D0, 0x052F))
      return static_cast<char16_t>(c | 1);
    if (c == 0x04C0) return 0x04CF;
    if (c >= 0x04C1 && c <= 0x04CE) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    return c;
  }
  // Armenian.
  if (c >= 0x0531 && c <= 0x0556) return static_cast<char16_t>(c + 0x30);
  // Latin Extended Additional.
  if (InPairedBlock(c, 0x1E00, 0x1E95) || InPairedBlock(c, 0x1EA0, 0x1EFF)) return static_cast<char16_t>(c | 1);
  // Full-width Latin capitals.
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

}  // namespace

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  return FoldNonAscii(c);
}

bool SameTextFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}
