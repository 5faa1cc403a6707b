/*
 * Reads a file through a descriptor that Open obtains and the destructor closes. Size and ReadAt
 * need a successful Open first, and FPath is kept so that their errors can name the file.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/positioned_file.h"
#include "platform/file_error.h"
#include "platform/read_handle.h"

namespace platform {
TPositionedFile::~TPositionedFile() { CloseReading(FHandle); }

bool TPositionedFile::Open(const String& APath) {
  FPath = APath;
  const intptr_t fd = OpenForReading(APath);
  if (fd < 0) return false;
  // POSIX opens a folder: it is refused here, as Windows refuses it.
  struct stat st;
  if (fstat(static_cast<int>(fd), &st) == 0 && S_ISDIR(st.st_mode)) {
    // FHandle is not set yet, so the destructor would not close this descriptor.
    CloseReading(fd);
    throw FileError(TFileAction::Open, APath, EISDIR);
  }
  FHandle = fd;
  return true;
}

uint64_t TPositionedFile::Size() const {
  struct stat st;
  if (fstat(static_cast<int>(FHandle), &st) != 0) throw FileError(TFileAction::Read, FPath, errno);
  return static_cast<uint64_t>(st.st_size);
}

// pread takes its own offset and leaves the descriptor's position alone, so calls do not depend on
// each other's order.
size_t TPositionedFile::ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const {
  size_t done = 0;
  while (done < ASize) {
    const ssize_t n =
        pread(static_cast<int>(FHandle), ABuffer + done, ASize - done, static_cast<off_t>(AOffset + done));
    if (n == 0) break;
    if (n < 0) {
      // A signal arrived before any byte was read; the same piece is asked for again.
      if (errno == EINTR) continue;
      throw FileError(TFileAction::Read, FPath, errno);
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace platform
