#pragma once
// Identity of the running process and thread.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// Full path and name of the running executable, as the system reports it.
String ExecutablePath();
// The system's numeric identifier of the running process.
uint32_t CurrentProcessId();
// The system's numeric identifier of the calling thread.
uint32_t CurrentThreadId();

}  // namespace platform
