#include "LogTime.h"

namespace {

// Days from 01.01.1970 to the date, in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t Year, unsigned Month, unsigned Day) {
  Year -= Month <= 2;
  const int64_t era = (Year >= 0 ? Year : Year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(Year - era * 400);
  const unsigned dayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

bool Digits(const String& Text, size_t At, size_t Count, int& Value) {
  Value = 0;
  for (size_t i = At; i < At + Count; ++i) {
    if (Text[i] < u'0' || Text[i] > u'9') return false;
    Value = Value * 10 + (Text[i] - u'0');
  }
  return true;
}

}  // namespace

bool LogTimeMilliseconds(const String& Stamp, int64_t& Milliseconds) {
  // "16.12.2026 08:00:00.010"
  static const char16_t kForm[] = u"dd.mm.yyyy hh:mm:ss.zzz";
  if (Stamp.size() != sizeof kForm / sizeof kForm[0] - 1) return false;
  for (size_t i = 0; i < Stamp.size(); ++i)
    if (kForm[i] == u'.' || kForm[i] == u' ' || kForm[i] == u':')
      if (Stamp[i] != kForm[i]) return false;
  platform::TLocalTime t;
  if (!Digits(Stamp, 0, 2, t.Day) || !Digits(Stamp, 3, 2, t.Month) || !Digits(Stamp, 6, 4, t.Year) ||
      !Digits(Stamp, 11, 2, t.Hour) || !Digits(Stamp, 14, 2, t.Minute) || !Digits(Stamp, 17, 2, t.Second) ||
      !Digits(Stamp, 20, 3, t.Millisecond))
    return false;
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59 || t.Second > 60)
    return false;
  Milliseconds = LocalTimeMilliseconds(t);
  return true;
}

int64_t LocalTimeMilliseconds(const platform::TLocalTime& T) {
  const int64_t days = DaysFromCivil(T.Year, static_cast<unsigned>(T.Month), static_cast<unsigned>(T.Day));
  return ((days * 24 + T.Hour) * 60 + T.Minute) * 60000 + T.Second * 1000 + T.Millisecond;
}
