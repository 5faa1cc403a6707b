#include <windows.h>

#include "platform/clock.h"

namespace platform {

TLocalTime ReadLocalClock() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  TLocalTime t;
  t.Year = st.wYear;
  t.Month = st.wMonth;
  t.Day = st.wDay;
  t.Hour = st.wHour;
  t.Minute = st.wMinute;
  t.Second = st.wSecond;
  t.Millisecond = st.wMilliseconds;
  return t;
}

// Read from memory the system keeps current, on Windows and on Wine alike.
int64_t SteadyMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace platform
