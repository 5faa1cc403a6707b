#pragma once
// The local wall clock, and a steady one for intervals.
#include <cstdint>

namespace platform {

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

// Milliseconds of a clock that never goes back, to a few milliseconds' grain;
// cheap enough to read for every log line (no call into the kernel).
int64_t SteadyMilliseconds();

}  // namespace platform
