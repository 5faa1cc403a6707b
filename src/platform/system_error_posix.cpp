#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace platform {

uint32_t LastErrorCode() { return static_cast<uint32_t>(errno); }

String SystemErrorMessage(uint32_t ACode) { return Utf8ToUtf16(std::strerror(static_cast<int>(ACode))); }

}  // namespace platform
