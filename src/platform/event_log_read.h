#pragma once
// Reads back entries of the Windows event log (the Application log).
#include <cstdint>

#include "platform/text.h"

namespace platform {

struct EventLogEntry {
  uint16_t EventType = 0;  // 1 error, 2 warning, 4 information, ...
  uint32_t EventID = 0;    // as written, severity bits included
  String Time;             // when written, local time "dd.mm.yyyy hh:mm:ss"
  String Text;             // the first insertion string
};

enum class EventLogReadStatus {
  Found,        // Entry holds the newest matching entry
  NotFound,     // the log was read to its oldest entry without a match
  Unavailable,  // the log could not be opened or read (Error: the system's reason); POSIX always, without one
};

struct EventLogReadResult {
  EventLogReadStatus Status = EventLogReadStatus::Unavailable;
  EventLogEntry Entry;
  String Error;
};

// The newest entry of the Application log written by Source (compared without
// regard to letter case) whose event ID has the low 16 bits EventCode. Never raises.
EventLogReadResult ReadNewestEvent(const String& Source, uint16_t EventCode);

}  // namespace platform
