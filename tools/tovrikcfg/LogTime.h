#pragma once
// The log's local time stamps ("dd.mm.yyyy hh:mm:ss.zzz") against the local
// clock: both counted in milliseconds from 01.01.1970 of the same local time,
// so that two of them can be subtracted, and a stamp plus a wait written back.
// tovrikcfg shows every time in this form, the state file's UTC ones too.
#include <cstdint>

#include "platform/clock.h"
#include "platform/text.h"

// False when the text is not such a stamp.
bool LogTimeMilliseconds(const String& AStamp, int64_t& AMilliseconds);
// The stamp of a count of LogTimeMilliseconds.
String LogTimeStamp(int64_t AMilliseconds);
// The stamp of a date and time.
String LogTimeStamp(const platform::TLocalTime& ATime);
