#pragma once
// Internal to append_file: what the simulated faults let through.
#include <cstddef>

#include "platform/append_file.h"

namespace platform {

// The part of AWanted bytes that may be written: all of them unless a fault is
// simulated, and then fewer (AFail is set), which reports the write failed.
size_t AllowedAppend(size_t AWanted, bool& AFail);
// True when this open is to fail as held (one of the simulated holds is used up).
bool TakeSimulatedHold();
// Counts an open that failed as held when AHeld is set; returns AHeld.
bool CountHeld(bool AHeld);

}  // namespace platform
