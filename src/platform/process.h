#pragma once
// Identity of the running process and thread, and whether another process still runs.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// Full path and name of the running executable, as the system reports it.
String ExecutablePath();
// The system's numeric identifier of the running process.
uint32_t CurrentProcessId();
// The system's numeric identifier of the calling thread.
uint32_t CurrentThreadId();

enum class TProcessLiveness {
  Running,  // a process of that id runs (it may be a newer one that took the id over)
  Ended,    // none runs: it ended, or was killed
  Unknown,  // the system would not tell (no right to ask)
};

// Whether the process with that id runs now. Never raises; 0 names no process and is Unknown.
TProcessLiveness ProcessLiveness(uint32_t AProcessId);

}  // namespace platform
