#include "settings/TextLines.h"

#include <algorithm>

#include "settings/IniLine.h"

namespace {

// The longest byte-order mark; fewer bytes are enough only at the end.
const size_t kLongestMark = 3;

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

bool IsBreakByte(char AC) { return AC == '\r' || AC == '\n'; }

// Widens ASCII bytes, one code unit each; false when a byte is not ASCII.
bool WidenAscii(const std::string& ABytes, String& AOut) {
  AOut.resize(ABytes.size());
  unsigned char any = 0;
  for (size_t i = 0; i < ABytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(ABytes[i]);
    any |= c;
    AOut[i] = c;
  }
  return any < 0x80;
}

}  // namespace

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
    while (stop < end && !IsBreakByte(*stop)) ++stop;
    FBytes.append(AData, stop);
    if (stop == end) return;
    EndByteLine();
    AData = stop + 1;
  }
}

void TTextLines::EndByteLine() {
  if (!WidenAscii(FBytes, FLine))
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
    if (unit == u'\r' || unit == u'\n')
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
