/*
 * Converts whole settings files between raw bytes and UTF-16 text. A reader passes the bytes to
 * DetectEncoding and hands the result, with the same bytes, to DecodeText or DecodeTextInto;
 * EncodeText turns text back into bytes in a chosen encoding. The decoders skip as many bytes as
 * the encoding's mark has without checking them, so the encoding must be the one detected from
 * those bytes.
 */
#include "settings/TextEncoding.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool StartsWith(const std::string& ABytes, const char* AMark, size_t ASize) {
  return ABytes.size() >= ASize && ABytes.compare(0, ASize, AMark, ASize) == 0;
}

// Starts after the two mark bytes. Seven bytes give (7 - 2) / 2 = 2 units and leave one byte over,
// which becomes U+FFFD. Surrogates are copied as they stand, paired or not.
void DecodeUtf16(const std::string& ABytes, bool ABigEndian, String& AOut) {
  const size_t units = ABytes.size() >= 2 ? (ABytes.size() - 2) / 2 : 0;
  AOut.resize(units);
  for (size_t i = 0; i < units; ++i) {
    const auto b0 = static_cast<unsigned char>(ABytes[2 + 2 * i]);
    const auto b1 = static_cast<unsigned char>(ABytes[3 + 2 * i]);
    // Bytes 41 04 in little-endian order give (0x04 << 8) | 0x41 = 0x0441.
    AOut[i] = static_cast<char16_t>(ABigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  if (ABytes.size() % 2 != 0) AOut.push_back(u'\uFFFD');  // a lone last byte
}

// Widens bytes from First on, one code unit each; false (and Out unspecified)
// when a byte is not ASCII. Every ANSI code page, like UTF-8, keeps ASCII as
// it is, so the common file needs no conversion.
bool WidenAscii(const std::string& ABytes, size_t AFirst, String& AOut) {
  const size_t n = ABytes.size() > AFirst ? ABytes.size() - AFirst : 0;
  AOut.resize(n);
  // With nothing to widen the offset stays 0, so the pointer never passes the end of an input
  // shorter than the mark.
  const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data()) + (n > 0 ? AFirst : 0);
  char16_t* to = &AOut[0];
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) {
    // One byte of 0x80 or more leaves its high bit set here, so a single test after the loop
    // covers them all.
    any |= in[i];
    to[i] = in[i];
  }
  return any < 0x80;
}

std::string EncodeUtf16(const String& AText, bool ABigEndian) {
  std::string out;
  out.reserve(2 + 2 * AText.size());
  out += ABigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : AText) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out.push_back(ABigEndian ? hi : lo);
    out.push_back(ABigEndian ? lo : hi);
  }
  return out;
}

}  // namespace

TTextEncoding DetectEncoding(const std::string& ABytes) {
  if (StartsWith(ABytes, kUtf8Mark, 3)) return TTextEncoding::Utf8;
  if (StartsWith(ABytes, "\xFF\xFE", 2)) return TTextEncoding::Utf16LE;
  if (StartsWith(ABytes, "\xFE\xFF", 2)) return TTextEncoding::Utf16BE;
  return TTextEncoding::Ansi;
}

void DecodeTextInto(const std::string& ABytes, TTextEncoding AEncoding, String& AText) {
  switch (AEncoding) {
    case TTextEncoding::Utf8:
      // A failed WidenAscii leaves half-made units in AText; the assignment replaces them all.
      if (!WidenAscii(ABytes, 3, AText)) AText = Utf8ToUtf16(ABytes.size() >= 3 ? ABytes.substr(3) : std::string());
      return;
    case TTextEncoding::Utf16LE:
      return DecodeUtf16(ABytes, false, AText);
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(ABytes, true, AText);
    case TTextEncoding::Ansi:
      if (!WidenAscii(ABytes, 0, AText)) AText = platform::FromAnsi(ABytes);
      return;
  }
}

String DecodeText(const std::string& ABytes, TTextEncoding AEncoding) {
  String text;
  DecodeTextInto(ABytes, AEncoding, text);
  return text;
}

std::string EncodeText(const String& AText, TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::Utf8:
      return kUtf8Mark + Utf16ToUtf8(AText);
    case TTextEncoding::Utf16LE:
      return EncodeUtf16(AText, false);
    case TTextEncoding::Utf16BE:
      return EncodeUtf16(AText, true);
    case TTextEncoding::Ansi:
      break;
  }
  // ANSI text gets no mark, so DetectEncoding reports it as Ansi again unless its own first bytes
  // look like one.
  return platform::ToAnsi(AText);
}
