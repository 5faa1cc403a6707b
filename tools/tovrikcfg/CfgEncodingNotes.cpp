#include "CfgEncodingNotes.h"

#include "settings/TextLines.h"

namespace {

bool IsValidUtf8(const std::string& ABytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(ABytes.data());
  const size_t n = ABytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    size_t more = 0;
    unsigned min = 0, cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, min = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= more; ++k) {
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// The first line with bytes beyond ASCII, a key line before any other.
std::string SampleLine(const std::string& ABytes) {
  std::string first;
  size_t pos = 0;
  while (pos < ABytes.size()) {
    size_t end = ABytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = ABytes.size();
    size_t a = pos, b = end;
    while (a < b && static_cast<unsigned char>(ABytes[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(ABytes[b - 1]) <= 32) --b;
    const std::string line = ABytes.substr(a, b - a);
    pos = end + 1;
    bool wide = false;
    for (char c : line) wide = wide || static_cast<unsigned char>(c) >= 0x80;
    if (!wide) continue;
    if (line.find('=') != std::string::npos && line[0] != ';' && line[0] != '[') return line;
    if (first.empty()) first = line;
  }
  return first;
}

}  // namespace

TEncodingNotes EncodingNotes(const std::string& ABytes) {
  TEncodingNotes notes;
  if (DetectEncoding(ABytes) != TTextEncoding::Ansi) return notes;
  if (ABytes.find('\0') != std::string::npos) {
    notes.Utf16WithoutMark = true;
    notes.Notes.push_back(
        u"файл похож на UTF-16 без метки порядка байтов (BOM): служба читает его как текст ANSI с символами NUL "
        u"между буквами и не узнаёт в нём ни секций, ни ключей; сохраните файл в UTF-16 с меткой порядка байтов "
        u"(в Блокноте: кодировка «UTF-16 LE»)");
    return notes;
  }
  const String asAnsi = DecodeText(ABytes, TTextEncoding::Ansi);
  bool ascii = true;
  for (char c : ABytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || !IsValidUtf8(ABytes) || asAnsi == Utf8ToUtf16(ABytes)) return notes;
  const std::string sample = SampleLine(ABytes);
  const unsigned codePage = platform::AnsiCodePage();
  notes.Notes.push_back(u"файл сохранён в UTF-8 без метки порядка байтов (BOM): служба читает его в кодировке ANSI" +
                        (codePage != 0 ? u" (кодовая страница " + IntToString(codePage) + u")" : String()) +
                        u" и видит «" + DecodeText(sample, TTextEncoding::Ansi) + u"» вместо «" + Utf8ToUtf16(sample) +
                        u"»; сохраните файл в UTF-8 с меткой порядка байтов или в UTF-16 (в Блокноте: кодировка "
                        u"«UTF-8 с BOM» или «UTF-16 LE»)");
  return notes;
}
