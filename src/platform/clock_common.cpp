/*
 * Converts between a millisecond count and calendar fields by integer arithmetic alone, without
 * asking the system or applying a time zone. Both directions split at the day: the time of day is
 * plain division, while the date goes through two inverse helpers that start the year on 1 March,
 * so that a leap day falls at its end.
 */
#include "platform/clock.h"

namespace platform {

namespace {

// Days from 01.01.1970 to the date, in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t AYear, unsigned AMonth, unsigned ADay) {
  // January and February belong to the year before, as its months 10 and 11.
  AYear -= AMonth <= 2;
  const int64_t era = (AYear >= 0 ? AYear : AYear - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(AYear - era * 400);
  const unsigned dayOfYear = (153 * (AMonth + (AMonth > 2 ? -3 : 9)) + 2) / 5 + ADay - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years, 146097 days. For 01.01.1970 the era is 4 and dayOfEra 135080, together
  // 719468, so the result is 0.
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The date of a count of days from 01.01.1970: the inverse of DaysFromCivil.
void CivilFromDays(int64_t ADays, int64_t& AYear, unsigned& AMonth, unsigned& ADay) {
  ADays += 719468;
  const int64_t era = (ADays >= 0 ? ADays : ADays - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(ADays - era * 146097);
  // Leap days are taken out before dividing: day 1460, a 29 February, stays in year 3.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  ADay = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  AMonth = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  AYear = static_cast<int64_t>(yearOfEra) + era * 400 + (AMonth <= 2);
}

}  // namespace

TLocalTime CalendarTime(int64_t AMilliseconds) {
  const int64_t kDay = 24 * 60 * 60 * 1000;
  int64_t days = AMilliseconds / kDay, rest = AMilliseconds % kDay;
  // Division truncates towards zero, so a negative count borrows a day: -1 becomes day -1 with
  // rest 86399999, 31.12.1969 23:59:59.999.
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  TLocalTime t;
  t.Year = static_cast<int>(year);
  t.Month = static_cast<int>(month);
  t.Day = static_cast<int>(day);
  t.Hour = static_cast<int>(rest / 3600000);
  t.Minute = static_cast<int>(rest / 60000 % 60);
  t.Second = static_cast<int>(rest / 1000 % 60);
  t.Millisecond = static_cast<int>(rest % 1000);
  return t;
}

int64_t CalendarMilliseconds(const TLocalTime& ATime) {
  const int64_t days = DaysFromCivil(ATime.Year, static_cast<unsigned>(ATime.Month), static_cast<unsigned>(ATime.Day));
  return ((days * 24 + ATime.Hour) * 60 + ATime.Minute) * 60000 + ATime.Second * 1000 + ATime.Millisecond;
}

}  // namespace platform
