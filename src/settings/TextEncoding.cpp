#include "settings/TextEncoding.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool StartsWith(const std::string& bytes, const char* mark, size_t size) {
  return bytes.size() >= size && bytes.compare(0, size, mark, size) == 0;
}

String DecodeUtf16(const std::string& bytes, bool bigEndian) {
  String out;
  const size_t units = bytes.size() >= 2 ? (bytes.size() - 2) / 2 : 0;
  out.reserve(units + 1);
  for (size_t i = 0; i < units; ++i) {
    const auto b0 = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto b1 = static_cast<unsigned char>(bytes[3 + 2 * i]);
    out.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  if (bytes.size() % 2 != 0) out.push_back(u'\uFFFD');  // a lone last byte
  return out;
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

bool IsAscii(const std::string& bytes) {
  unsigned char any = 0;
  for (char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

TTextEncoding DetectEncoding(const std::string& Bytes) {
  if (StartsWith(Bytes, kUtf8Mark, 3)) return TTextEncoding::Utf8;
  if (StartsWith(Bytes, "\xFF\xFE", 2)) return TTextEncoding::Utf16LE;
  if (StartsWith(Bytes, "\xFE\xFF", 2)) return TTextEncoding::Utf16BE;
  return TTextEncoding::Ansi;
}

String DecodeText(const std::string& Bytes, TTextEncoding Encoding) {
  if (Encoding == TTextEncoding::Ansi && IsAscii(Bytes)) {
    // Every ANSI code page, like UTF-8, keeps ASCII as it is: the common case
    // needs no conversion.
    return String(Bytes.begin(), Bytes.end());
  }
  switch (Encoding) {
    case TTextEncoding::Utf8:
      return Utf8ToUtf16(Bytes.size() >= 3 ? Bytes.substr(3) : std::string());
    case TTextEncoding::Utf16LE:
      return DecodeUtf16(Bytes, false);
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(Bytes, true);
    case TTextEncoding::Ansi:
      break;
  }
  return platform::FromAnsi(Bytes);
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
