#include "LogTime.h"

#include <cstdio>

namespace {

// Days from 01.01.1970 to the date, in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t AYear, unsigned AMonth, unsigned ADay) {
  AYear -= AMonth <= 2;
  const int64_t era = (AYear >= 0 ? AYear : AYear - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(AYear - era * 400);
  const unsigned dayOfYear = (153 * (AMonth + (AMonth > 2 ? -3 : 9)) + 2) / 5 + ADay - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The date of a count of days from 01.01.1970: the inverse of DaysFromCivil.
void CivilFromDays(int64_t ADays, int64_t& AYear, unsigned& AMonth, unsigned& ADay) {
  ADays += 719468;
  const int64_t era = (ADays >= 0 ? ADays : ADays - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(ADays - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  ADay = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  AMonth = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  AYear = static_cast<int64_t>(yearOfEra) + era * 400 + (AMonth <= 2);
}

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
  if (AStamp.size() != sizeof kForm / sizeof kForm[0] - 1) return false;
  for (size_t i = 0; i < AStamp.size(); ++i)
    if (kForm[i] == u'.' || kForm[i] == u' ' || kForm[i] == u':')
      if (AStamp[i] != kForm[i]) return false;
  platform::TLocalTime t;
  if (!Digits(AStamp, 0, 2, t.Day) || !Digits(AStamp, 3, 2, t.Month) || !Digits(AStamp, 6, 4, t.Year) ||
      !Digits(AStamp, 11, 2, t.Hour) || !Digits(AStamp, 14, 2, t.Minute) || !Digits(AStamp, 17, 2, t.Second) ||
      !Digits(AStamp, 20, 3, t.Millisecond))
    return false;
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59 || t.Second > 60)
    return false;
  AMilliseconds = LocalTimeMilliseconds(t);
  return true;
}

int64_t LocalTimeMilliseconds(const platform::TLocalTime& AT) {
  const int64_t days = DaysFromCivil(AT.Year, static_cast<unsigned>(AT.Month), static_cast<unsigned>(AT.Day));
  return ((days * 24 + AT.Hour) * 60 + AT.Minute) * 60000 + AT.Second * 1000 + AT.Millisecond;
}

String LogTimeStamp(int64_t AMilliseconds) {
  const int64_t kDay = 24 * 60 * 60 * 1000;
  int64_t days = AMilliseconds / kDay, rest = AMilliseconds % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  char text[64];
  std::snprintf(text, sizeof text, "%.2u.%.2u.%.4d %.2d:%.2d:%.2d.%.3d", day, month, static_cast<int>(year),
                static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
  return AsciiToString(text);
}
