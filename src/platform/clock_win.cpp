#include <windows.h>

#include "platform/clock.h"

namespace platform {

namespace {

// FILETIME counts 100 ns from 01.01.1601; UtcMilliseconds from 01.01.1970.
constexpr int64_t kFileTimeAt1970 = 116444736000000000LL;

TLocalTime FromSystemTime(const SYSTEMTIME& AT) {
  TLocalTime t;
  t.Year = AT.wYear;
  t.Month = AT.wMonth;
  t.Day = AT.wDay;
  t.Hour = AT.wHour;
  t.Minute = AT.wMinute;
  t.Second = AT.wSecond;
  t.Millisecond = AT.wMilliseconds;
  return t;
}

}  // namespace

TLocalTime ReadLocalClock() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromSystemTime(st);
}

int64_t UtcMilliseconds() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (ticks - kFileTimeAt1970) / 10000;
}

TLocalTime LocalTimeAt(int64_t AUtcMilliseconds) {
  // A FILETIME holds nothing before 1601: such an instant is shown in UTC.
  if (AUtcMilliseconds < -kFileTimeAt1970 / 10000) return CalendarTime(AUtcMilliseconds);
  const uint64_t ticks = static_cast<uint64_t>(AUtcMilliseconds * 10000 + kFileTimeAt1970);
  const FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc, local;
  // The zone's rules for that date, not today's offset as FileTimeToLocalFileTime would take.
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return CalendarTime(AUtcMilliseconds);
  return FromSystemTime(local);
}

// Read from memory the system keeps current, on Windows and on Wine alike.
int64_t SteadyMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace platform
