/*
 * Builds the text of log lines in memory; writing them is left to the caller. Both compose
 * functions run through ComposeTagged, which appends the line header, the tag and the text to one
 * string and closes it with CR LF, header block lines passing an empty tag. The append helpers add
 * to a string the caller owns, so the stamp and the header need no strings of their own on that
 * path. The clock and the thread id are read at each call, so a line carries the moment and the
 * thread of its composing.
 */
#include "diagnostics/LogLine.h"

#include "platform/clock.h"
#include "platform/process.h"

namespace {

// Zero-filled to at least AWidth digits, without a formatting call: every
// line makes nine such numbers.
void AppendDigits(String& AOut, uint32_t AValue, int AWidth) {
  // Ten digits hold the largest 32-bit value, 4294967295. They are taken lowest first and pushed
  // in reverse: 7 at width 3 stores one digit, gets two zeros before it and comes out as 007.
  char16_t digits[10];
  int count = 0;
  // The test comes last so that 0 still yields one digit.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + AValue % 10);
    AValue /= 10;
  } while (AValue != 0 && count < 10);
  // AWidth is a minimum: a longer value is written whole, not cut.
  for (int i = count; i < AWidth; ++i) AOut.push_back(u'0');
  while (count > 0) AOut.push_back(digits[--count]);
}

void AppendTimeStamp(String& AOut) {
  // One reading serves all the fields; separate readings could mix two moments, such as the old
  // day with the new hour at midnight.
  const platform::TLocalTime now = platform::ReadLocalClock();
  AppendDigits(AOut, static_cast<uint32_t>(now.Day), 2);
  AOut.push_back(u'.');
  AppendDigits(AOut, static_cast<uint32_t>(now.Month), 2);
  AOut.push_back(u'.');
  AppendDigits(AOut, static_cast<uint32_t>(now.Year), 4);
  AOut.push_back(u' ');
  AppendDigits(AOut, static_cast<uint32_t>(now.Hour), 2);
  AOut.push_back(u':');
  AppendDigits(AOut, static_cast<uint32_t>(now.Minute), 2);
  AOut.push_back(u':');
  AppendDigits(AOut, static_cast<uint32_t>(now.Second), 2);
  AOut.push_back(u'.');
  AppendDigits(AOut, static_cast<uint32_t>(now.Millisecond), 3);
}

void AppendLineHeader(String& AOut) {
  AOut += u"[";
  AppendTimeStamp(AOut);
  AOut += u"] [";
  AppendDigits(AOut, platform::CurrentThreadId(), 8);
  AOut += u"] ";
}

String ComposeTagged(const char16_t* ATag, const String& AText) {
  String line;
  // The line header is 37 characters with an 8-digit thread id, the tag 8.
  line.reserve(48 + AText.size());
  AppendLineHeader(line);
  line += ATag;
  line += AText;
  line += u"\r\n";
  return line;
}

}  // namespace

const char16_t* LevelTag(TLogLevel ALevel) {
  switch (ALevel) {
    case TLogLevel::Trace:
      return u"[TRACE] ";
    case TLogLevel::Debug:
      return u"[DEBUG] ";
    case TLogLevel::Info:
      return u"[ INFO] ";
    case TLogLevel::Warning:
      return u"[ WARN] ";
    case TLogLevel::Error:
      return u"[ERROR] ";
    case TLogLevel::Critical:
      return u"[ CRIT] ";
  }
  // Reached only by a value outside the enumeration; the line is then written without a tag.
  return u"";
}

String GetTimeStamp() {
  String stamp;
  AppendTimeStamp(stamp);
  return stamp;
}

String GetLineHeader() {
  String header;
  AppendLineHeader(header);
  return header;
}

String ComposeLine(TLogLevel ALevel, const String& AText) { return ComposeTagged(LevelTag(ALevel), AText); }

String ComposeHeaderLine(const String& AText) { return ComposeTagged(u"", AText); }

String LostLinesText(uint64_t ACount) {
  return u"Log: " + IntToString(static_cast<long long>(ACount)) + (ACount == 1 ? u" line" : u" lines") +
         u" lost, the log file could not be written";
}
