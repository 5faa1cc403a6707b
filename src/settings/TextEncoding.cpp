#include "settings/TextEncoding.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool StartsWith(const std::string& bytes, const char* mark, size_t size) {
  return bytes.size() >= size && bytes.compare(0, size, mark, size) == 0;
}

void DecodeUtf16(const std::string& bytes, bool bigEndian, String& out) {
  const size_t units = bytes.size() >= 2 ? (bytes.size() - 2) / 2 : 0;
  out.resize(units);
  for (size_t i = 0; i < units; ++i) {
    const auto b0 = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto b1 = static_cast<unsigned char>(bytes[3 + 2 * i]);
    out[i] = static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  if (bytes.size() % 2 != 0) out.push_back(u'\uFFFD');  // a lone last byte
}

// Widens bytes from First on, one code unit each; false (and Out unspecified)
// when a byte is not ASCII. Every ANSI code page, like UTF-8, keeps ASCII as
// it is, so the common file needs no conversion.
bool WidenAscii(const std::string& bytes, size_t first, String& out) {
  const size_t n = bytes.size() > first ? bytes.size() - first : 0;
  out.resize(n);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + (n > 0 ? first : 0);
  char16_t* to = &out[0];
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) {
    any |= in[i];
    to[i] = in[i];
  }
  return any < 0x80;
}

std::string EncodeUtf16(const String& text, bool bigEndian) {
  std::string out;
  out.reserve(2 + 2 * text.size());
  out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

}  // namespace

TTextEncoding DetectEncoding(const std::string& Bytes) {
  if (StartsWith(Bytes, kUtf8Mark, 3)) return TTextEncoding::Utf8;
  if (StartsWith(Bytes, "\xFF\xFE", 2)) return TTextEncoding::Utf16LE;
  if (StartsWith(Bytes, "\xFE\xFF", 2)) return TTextEncoding::Utf16BE;
  return TTextEncoding::Ansi;
}

void DecodeTextInto(const std::string& Bytes, TTextEncoding Encoding, String& Text) {
  switch (Encoding) {
    case TTextEncoding::Utf8:
      if (!WidenAscii(Bytes, 3, Text)) Text = Utf8ToUtf16(Bytes.size() >= 3 ? Bytes.substr(3) : std::string());
      return;
    case TTextEncoding::Utf16LE:
      return DecodeUtf16(Bytes, false, Text);
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(Bytes, true, Text);
    case TTextEncoding::Ansi:
      if (!WidenAscii(Bytes, 0, Text)) Text = platform::FromAnsi(Bytes);
      return;
  }
}

String DecodeText(const std::string& Bytes, TTextEncoding Encoding) {
  String text;
  DecodeTextInto(Bytes, Encoding, text);
  return text;
}

std::string EncodeText(const String& Text, TTextEncoding Encoding) {
  switch (Encoding) {
    case TTextEncoding::Utf8:
      return kUtf8Mark + Utf16ToUtf8(Text);
    case TTextEncoding::Utf16LE:
      return EncodeUtf16(Text, false);
    case TTextEncoding::Utf16BE:
      return EncodeUtf16(Text, true);
    case TTextEncoding::Ansi:
      break;
  }
  return platform::ToAnsi(Text);
}
