/*
 * Reads a signed 32-bit integer from decimal or hexadecimal text, storing it only once the whole
 * text has been accepted.
 */
#include "settings/IntegerSyntax.h"

namespace {

int HexDigit(char16_t AC) {
  if (AC >= u'0' && AC <= u'9') return AC - u'0';
  if (AC >= u'a' && AC <= u'f') return AC - u'a' + 10;
  if (AC >= u'A' && AC <= u'F') return AC - u'A' + 10;
  return -1;
}

}  // namespace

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
    // A "0" gets here only with an "x" after it, so two characters are skipped; "$" and a bare "x"
    // take one.
    i += AText[i] == u'0' ? 2 : 1;
    const size_t first = i;
    for (; i < n; ++i) {
      const int d = HexDigit(AText[i]);
      if (d < 0 || i - first >= 8) return false;
      result = (result << 4) | static_cast<uint32_t>(d);
    }
    if (i == first) return false;
    // The pattern is negated as it stands, so "-$1" gives the same number as "$FFFFFFFF", which is
    // -1.
    if (negative) result = 0u - result;
  } else {
    const size_t first = i;
    // A minus allows a magnitude one larger: "-2147483648" passes the check before the
    // multiplication, while "2147483648" fails it.
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < n; ++i) {
      if (AText[i] < u'0' || AText[i] > u'9') return false;
      const uint32_t d = static_cast<uint32_t>(AText[i] - u'0');
      if (result > (limit - d) / 10) return false;
      result = result * 10 + d;
    }
    if (i == first) return false;
    if (negative) result = 0u - result;
  }
  AValue = static_cast<int32_t>(result);
  return true;
}
