/*
 * Converts between UTF-8 and UTF-16 one code point at a time, and widens ASCII and integers to
 * String. Both Unicode directions put a replacement in place of ill-formed input and carry on with
 * what follows.
 */
#include "platform/text.h"

std::string Utf16ToUtf8(const String& AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    uint32_t c = AText[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
      // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back('?');  // lone surrogate
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Three bytes of 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

String Utf8ToUtf16(const std::string& ABytes) {
  String out;
  out.reserve(ABytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(ABytes.data());
  const size_t n = ABytes.size();
  size_t i = 0;
  while (i < n) {
    uint32_t c = s[i];
    int extra = 0;
    // The smallest value that needs this sequence length. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    uint32_t min = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, c &= 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, c &= 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, c &= 0x07, min = 0x10000;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    bool ok = true;
    size_t j = 1;
    for (; ok && j <= static_cast<size_t>(extra); ++j) {
      // The bounds test comes first, so a sequence cut off by the end of the text is never read
      // past it.
      if (i + j >= n || (s[i + j] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (s[i + j] & 0x3F);
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // A complete but forbidden sequence is skipped whole. A broken one is skipped only up to the
      // byte that broke it, which is then decoded afresh: E2 82 41 gives U+FFFD and "A". Since j
      // is at least 1, the loop always advances.
      i += ok ? static_cast<size_t>(extra) + 1 : j;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

String AsciiToString(const std::string& AAscii) {
  String out;
  out.reserve(AAscii.size());
  // The unsigned type keeps byte 0xE9 at 0x00E9 where a signed char would extend to 0xFFE9.
  for (unsigned char c : AAscii) out.push_back(static_cast<char16_t>(c));
  return out;
}

String IntToString(long long AValue) {
  // Unsigned arithmetic so that the minimum value needs no negation.
  unsigned long long magnitude =
      AValue < 0 ? 0ULL - static_cast<unsigned long long>(AValue) : static_cast<unsigned long long>(AValue);
  // Filled from the end backwards; the longest result, -9223372036854775808, takes 20 of the 24
  // places.
  char16_t buf[24];
  int pos = 24;
  // Runs at least once, so that 0 gives "0" and not an empty text.
  do {
    buf[--pos] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (AValue < 0) buf[--pos] = u'-';
  return String(buf + pos, buf + 24);
}
