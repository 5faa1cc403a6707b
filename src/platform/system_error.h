#pragma once
// The system's own text for an error code.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// The system's message for ACode, without the trailing line break.
String SystemErrorMessage(uint32_t ACode);

}  // namespace platform
