/*
 * Finds files whose text an ANSI reading garbles, and words a warning with the remedy.
 * EncodingNotes goes on only when DetectEncoding answers Ansi; NUL bytes then give the UTF-16
 * note, and otherwise strictly valid UTF-8 with letters beyond ASCII gives the UTF-8 note. For the
 * latter, SplitLines feeds TSampleLine, and the line it picks is shown both as misread and as
 * meant.
 */
#include "CfgEncodingNotes.h"

#include <string_view>

#include "settings/IniSyntax.h"
#include "settings/TextLines.h"

namespace {

// Decodes each sequence and checks the code point, not only the byte pattern. The variable min is
// the smallest code point that needs the length: E0 80 80 decodes to 0, below 0x800, and is
// refused as overlong. Empty input is valid.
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
      // The bound is tested before the byte is read, so a sequence cut off by the end of the text
      // is refused.
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// The first line with letters beyond ASCII, a key line with a value before
// any other, each line as the service's read breaks and parses it.
class TSampleLine : public TLineSink {
 public:
  // The first key line ends the search. Any other wide line goes to FFirst, which a later key line
  // still overrides.
  void Line(std::u16string_view AText) override {
    if (!FKeyLine.empty()) return;
    const std::u16string_view line = TrimIniRight(TrimIniLeft(AText));
    bool wide = false;
    for (char16_t c : line) wide = wide || c >= 0x80;
    if (!wide) return;
    const TIniLine parsed = ParseIniLine(line);
    if (parsed.Kind == TIniLineKind::Entry && parsed.HasValue)
      FKeyLine = line;
    else if (FFirst.empty())
      FFirst = line;
  }
  const String& Sample() const { return FKeyLine.empty() ? FFirst : FKeyLine; }

 private:
  String FKeyLine, FFirst;
};

// The file's bytes are valid UTF-8 here: the line's own bytes come back.
std::string SampleLine(const std::string& ABytes) {
  TSampleLine sample;
  SplitLines(Utf8ToUtf16(ABytes), sample);
  return Utf16ToUtf8(sample.Sample());
}

}  // namespace

TEncodingNotes EncodingNotes(const std::string& ABytes) {
  TEncodingNotes notes;
  if (DetectEncoding(ABytes) != TTextEncoding::Ansi) return notes;
  // This must come before the ASCII test: NUL bytes count as ASCII, so Latin text in UTF-16 would
  // return there without a note.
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
  // When the ANSI code page is itself UTF-8, both decodings agree and nothing is misread.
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
