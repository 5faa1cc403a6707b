#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace platform {

uint32_t LastErrorCode() { return static_cast<uint32_t>(errno); }

String SystemErrorMessage(uint32_t ACode) {
  char buf[256];
  // GNU strerror_r returns the text, which need not be in buf; unlike strerror
  // it is safe on every thread.
  return Utf8ToUtf16(strerror_r(static_cast<int>(ACode), buf, sizeof buf));
}

}  // namespace platform
