#include <time.h>

#include "platform/clock.h"

namespace platform {

TLocalTime ReadLocalClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Breaking a time into calendar fields is the costly part of a log line;
  // each thread redoes it only when the second changes.
  thread_local time_t cachedSecond = -1;
  thread_local struct tm cached {};
  if (ts.tv_sec != cachedSecond) {
    localtime_r(&ts.tv_sec, &cached);
    cachedSecond = ts.tv_sec;
  }
  TLocalTime t;
  t.Year = cached.tm_year + 1900;
  t.Month = cached.tm_mon + 1;
  t.Day = cached.tm_mday;
  t.Hour = cached.tm_hour;
  t.Minute = cached.tm_min;
  t.Second = cached.tm_sec;
  t.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

int64_t UtcMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TLocalTime LocalTimeAt(int64_t AUtcMilliseconds) {
  // Whole seconds rounded down, so that an instant before 1970 keeps its milliseconds' sign right.
  int64_t seconds = AUtcMilliseconds / 1000, millisecond = AUtcMilliseconds % 1000;
  if (millisecond < 0) {
    millisecond += 1000;
    --seconds;
  }
  const time_t at = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&at, &local) == nullptr) return CalendarTime(AUtcMilliseconds);
  TLocalTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = local.tm_sec;
  t.Millisecond = static_cast<int>(millisecond);
  return t;
}

int64_t SteadyMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform
