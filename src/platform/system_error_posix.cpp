#include <cstring>

#include "platform/system_error.h"

namespace platform {

String SystemErrorMessage(uint32_t ACode) {
  char buf[256];
  // GNU strerror_r returns the text, which need not be in buf; unlike strerror
  // it is safe on every thread.
  return Utf8ToUtf16(strerror_r(static_cast<int>(ACode), buf, sizeof buf));
}

}  // namespace platform
