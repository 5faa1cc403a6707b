/*
 * Turns the log's time stamps into millisecond counts and back. Parsing checks length, then
 * separators, then digits, then ranges, and leaves the caller's count untouched on failure.
 */
#include "LogTime.h"

#include <cstdio>

namespace {

// The caller must have checked that the text reaches AT + ACount. Signs and blanks are refused, so
// a parsed value is never negative: "010" gives 10.
bool Digits(const String& AText, size_t AT, size_t ACount, int& AValue) {
  AValue = 0;
  for (size_t i = AT; i < AT + ACount; ++i) {
    if (AText[i] < u'0' || AText[i] > u'9') return false;
    AValue = AValue * 10 + (AText[i] - u'0');
  }
  return true;
}

}  // namespace

bool LogTimeMilliseconds(const String& AStamp, int64_t& AMilliseconds) {
  // "16.12.2026 08:00:00.010"
  static const char16_t kForm[] = u"dd.mm.yyyy hh:mm:ss.zzz";
  // Less one for the terminating zero: 23 characters.
  if (AStamp.size() != sizeof kForm / sizeof kForm[0] - 1) return false;
  for (size_t i = 0; i < AStamp.size(); ++i)
    if (kForm[i] == u'.' || kForm[i] == u' ' || kForm[i] == u':')
      if (AStamp[i] != kForm[i]) return false;
  platform::TLocalTime t;
  if (!Digits(AStamp, 0, 2, t.Day) || !Digits(AStamp, 3, 2, t.Month) || !Digits(AStamp, 6, 4, t.Year) ||
      !Digits(AStamp, 11, 2, t.Hour) || !Digits(AStamp, 14, 2, t.Minute) || !Digits(AStamp, 17, 2, t.Second) ||
      !Digits(AStamp, 20, 3, t.Millisecond))
    return false;
  // Second 60 is let through, as a leap second has it.
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59 || t.Second > 60)
    return false;
  AMilliseconds = platform::CalendarMilliseconds(t);
  return true;
}

String LogTimeStamp(int64_t AMilliseconds) { return LogTimeStamp(platform::CalendarTime(AMilliseconds)); }

// The precisions pad with zeros, so 10 milliseconds come out as "010".
String LogTimeStamp(const platform::TLocalTime& AT) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", AT.Day, AT.Month, AT.Year, AT.Hour, AT.Minute,
                AT.Second, AT.Millisecond);
  return AsciiToString(text);
}
