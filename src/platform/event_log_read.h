#pragma once
// Reads back entries of the Windows event log (the Application log).
#include <cstdint>

#include "platform/text.h"

namespace platform {

struct TEventLogEntry {
  uint16_t EventType = 0;  // 1 error, 2 warning, 4 information, ...
  uint32_t EventID = 0;    // as written, severity bits included
  String Time;             // when written, local time "dd.mm.yyyy hh:mm:ss"
  String Text;             // the first insertion string
};

enum class TEventLogReadStatus {
  Found,        // Entry holds the newest matching entry
  NotFound,     // the log was read to its oldest entry without a match
  Unavailable,  // the log could not be opened or read (Error: the system's reason); POSIX always, without one
};

struct TEventLogReadResult {
  TEventLogReadStatus Status = TEventLogReadStatus::Unavailable;
  TEventLogEntry Entry;
  String Error;
};

// The newest entry of the Application log written by ASource (compared without
// regard to letter case) whose event ID has the low 16 bits AEventCode. Never raises.
TEventLogReadResult ReadNewestEvent(const String& ASource, uint16_t AEventCode);

}  // namespace platform
