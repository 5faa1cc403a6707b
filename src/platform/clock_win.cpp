#include <windows.h>

#include "platform/clock.h"

namespace platform {

LocalTime ReadLocalClock() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  LocalTime t;
  t.Year = st.wYear;
  t.Month = st.wMonth;
  t.Day = st.wDay;
  t.Hour = st.wHour;
  t.Minute = st.wMinute;
  t.Second = st.wSecond;
  t.Millisecond = st.wMilliseconds;
  return t;
}

}  // namespace platform
