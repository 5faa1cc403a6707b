#include "settings/IntegerSyntax.h"

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt32(std::u16string_view Text, int32_t& Value) {
  size_t i = 0;
  const size_t n = Text.size();
  while (i < n && Text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (Text[i] == u'+' || Text[i] == u'-')) {
    negative = Text[i] == u'-';
    ++i;
  }
  // All arithmetic is unsigned: the magnitude of the minimum does not fit in
  // int32_t, and a hexadecimal pattern is negated modulo 2^32.
  uint32_t result = 0;
  if (i < n && (Text[i] == u'$' || Text[i] == u'x' || Text[i] == u'X' ||
                (Text[i] == u'0' && i + 1 < n && (Text[i + 1] == u'x' || Text[i + 1] == u'X')))) {
    i += Text[i] == u'0' ? 2 : 1;
    const size_t first = i;
    for (; i < n; ++i) {
      const int d = HexDigit(Text[i]);
      if (d < 0 || i - first >= 8) return false;
      result = (result << 4) | static_cast<uint32_t>(d);
    }
    if (i == first) return false;
    if (negative) result = 0u - result;
  } else {
    const size_t first = i;
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < n; ++i) {
      if (Text[i] < u'0' || Text[i] > u'9') return false;
      const uint32_t d = static_cast<uint32_t>(Text[i] - u'0');
      if (result > (limit - d) / 10) return false;
      result = result * 10 + d;
    }
    if (i == first) return false;
    if (negative) result = 0u - result;
  }
  Value = static_cast<int32_t>(result);
  return true;
}
