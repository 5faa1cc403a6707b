#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_error.h"
#include "platform/read_handle.h"

namespace platform {

// POSIX reads ahead by itself and has no share modes: the order changes nothing.
intptr_t OpenForReading(const String& APath, TReadOrder) {
  const int fd = open(Utf16ToUtf8(APath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    throw FileError(TFileAction::Open, APath, errno);
  }
  return fd;
}

void CloseReading(intptr_t AHandle) {
  if (AHandle >= 0) close(static_cast<int>(AHandle));
}

}  // namespace platform
