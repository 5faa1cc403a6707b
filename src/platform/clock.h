#pragma once
// The local wall clock, the UTC one, and a steady one for intervals.
#include <cstdint>

namespace platform {

// A date and time of day: the local clock's, or UTC where a function says so.
struct TLocalTime {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// Date and time of day from one reading of the local clock, so that both
// always belong to the same instant.
TLocalTime ReadLocalClock();

// Milliseconds since 01.01.1970 00:00 UTC by the system's clock. Neither the
// time zone nor daylight saving moves it, so two processes can compare their
// readings (setting the clock itself does move it).
int64_t UtcMilliseconds();

// The local date and time at an instant counted as UtcMilliseconds counts, by
// the time zone's rules for that date (its daylight saving included).
TLocalTime LocalTimeAt(int64_t AUtcMilliseconds);

// Calendar arithmetic without a time zone: the date and time a count of
// milliseconds since 01.01.1970 00:00 gives, and back.
TLocalTime CalendarTime(int64_t AMilliseconds);
int64_t CalendarMilliseconds(const TLocalTime& ATime);

// Milliseconds of a clock that never goes back, to a few milliseconds' grain;
// cheap enough to read for every log line (no call into the kernel).
int64_t SteadyMilliseconds();

}  // namespace platform
