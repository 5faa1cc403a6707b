#include "settings/TextLines.h"

#include <algorithm>

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";
// The longest byte-order mark; fewer bytes are enough only at the end.
const size_t kLongestMark = 3;

bool StartsWith(const std::string& ABytes, const char* AMark, size_t ASize) {
  return ABytes.size() >= ASize && ABytes.compare(0, ASize, AMark, ASize) == 0;
}

size_t MarkSize(TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::Utf8:
      return 3;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      return 2;
    case TTextEncoding::Ansi:
      break;
  }
  return 0;
}

// Widens bytes from First on, one code unit each; false (and Out unspecified)
// when a byte is not ASCII. Every ANSI code page, like UTF-8, keeps ASCII as
// it is, so the common file needs no conversion.
bool WidenAscii(const std::string& ABytes, size_t AFirst, String& AOut) {
  const size_t n = ABytes.size() > AFirst ? ABytes.size() - AFirst : 0;
  AOut.resize(n);
  const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data()) + (n > 0 ? AFirst : 0);
  char16_t* to = &AOut[0];
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) {
    any |= in[i];
    to[i] = in[i];
  }
  return any < 0x80;
}

void DecodeUtf16(const std::string& ABytes, bool ABigEndian, String& AOut) {
  const size_t units = ABytes.size() >= 2 ? (ABytes.size() - 2) / 2 : 0;
  AOut.resize(units);
  for (size_t i = 0; i < units; ++i) {
    const auto b0 = static_cast<unsigned char>(ABytes[2 + 2 * i]);
    const auto b1 = static_cast<unsigned char>(ABytes[3 + 2 * i]);
    AOut[i] = static_cast<char16_t>(ABigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  if (ABytes.size() % 2 != 0) AOut.push_back(u'\uFFFD');  // a lone last byte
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

String DecodeText(const std::string& ABytes, TTextEncoding AEncoding) {
  String text;
  switch (AEncoding) {
    case TTextEncoding::Utf8:
      if (!WidenAscii(ABytes, 3, text)) text = Utf8ToUtf16(ABytes.size() >= 3 ? ABytes.substr(3) : std::string());
      break;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      DecodeUtf16(ABytes, AEncoding == TTextEncoding::Utf16BE, text);
      break;
    case TTextEncoding::Ansi:
      if (!WidenAscii(ABytes, 0, text)) text = platform::FromAnsi(ABytes);
      break;
  }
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
  return platform::ToAnsi(AText);
}

void SplitLines(std::u16string_view AText, TLineSink& ASink) {
  size_t start = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (!IsIniLineBreak(AText[i])) continue;
    ASink.Line(AText.substr(start, i - start));
    start = i + 1;
  }
  ASink.Line(AText.substr(start));
}

void TTextLines::Feed(const char* AData, size_t ASize) {
  if (FDetected) return FeedDetected(AData, ASize);
  const size_t take = std::min(ASize, kLongestMark - FHead.size());
  FHead.append(AData, take);
  if (FHead.size() < kLongestMark) return;
  Detect();
  FeedDetected(AData + take, ASize - take);
}

void TTextLines::Finish() {
  if (!FDetected) Detect();
  if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE) {
    if (FOddByte >= 0) FLine.push_back(u'\uFFFD');  // a lone last byte
    FOddByte = -1;
    EndLine();
  } else {
    EndByteLine();
  }
}

void TTextLines::Detect() {
  FDetected = true;
  FEncoding = DetectEncoding(FHead);
  const size_t mark = MarkSize(FEncoding);
  FeedDetected(FHead.data() + mark, FHead.size() - mark);
  std::string().swap(FHead);
}

void TTextLines::FeedDetected(const char* AData, size_t ASize) {
  if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
    FeedUtf16(AData, ASize);
  else
    FeedBytes(AData, ASize);
}

// CR and LF bytes are line breaks in every code page and never part of a
// UTF-8 sequence, and the decoders make of a sequence cut short by one what
// they make of it at the end of a line: so lines decode one by one as in the
// whole text.
void TTextLines::FeedBytes(const char* AData, size_t ASize) {
  const char* end = AData + ASize;
  while (AData < end) {
    const char* stop = AData;
    while (stop < end && !IsIniLineBreak(static_cast<unsigned char>(*stop))) ++stop;
    FBytes.append(AData, stop);
    if (stop == end) return;
    EndByteLine();
    AData = stop + 1;
  }
}

// An ASCII line, the common one, is widened into the line buffer, which only
// grows: most lines then need neither memory nor a fill.
void TTextLines::EndByteLine() {
  const size_t n = FBytes.size();
  if (FLine.size() < n) FLine.resize(n);
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(FBytes[i]);
    any |= c;
    FLine[i] = c;
  }
  if (any < 0x80) {
    FBytes.clear();
    FSink.Line(std::u16string_view(FLine).substr(0, n));
    return;
  }
  FLine = FEncoding == TTextEncoding::Utf8 ? Utf8ToUtf16(FBytes) : platform::FromAnsi(FBytes);
  FBytes.clear();
  EndLine();
}

void TTextLines::FeedUtf16(const char* AData, size_t ASize) {
  const bool bigEndian = FEncoding == TTextEncoding::Utf16BE;
  for (size_t i = 0; i < ASize; ++i) {
    const auto byte = static_cast<unsigned char>(AData[i]);
    if (FOddByte < 0) {
      FOddByte = byte;
      continue;
    }
    const auto unit = static_cast<char16_t>(bigEndian ? (FOddByte << 8) | byte : (byte << 8) | FOddByte);
    FOddByte = -1;
    if (IsIniLineBreak(unit))
      EndLine();
    else
      FLine.push_back(unit);
  }
}

// Every CR and LF ends a line here: the empty line between CR and LF is
// ignored by the line rules, as are all empty lines.
void TTextLines::EndLine() {
  FSink.Line(FLine);
  FLine.clear();
}
