#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/positioned_file.h"
#include "platform/file_error.h"

namespace platform {
TPositionedFile::~TPositionedFile() {
  if (FHandle >= 0) close(static_cast<int>(FHandle));
}

bool TPositionedFile::Open(const String& APath) {
  FPath = APath;
  const int fd = open(Utf16ToUtf8(APath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(TFileAction::Open, APath, errno);
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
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

size_t TPositionedFile::ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const {
  size_t done = 0;
  while (done < ASize) {
    const ssize_t n =
        pread(static_cast<int>(FHandle), ABuffer + done, ASize - done, static_cast<off_t>(AOffset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(TFileAction::Read, FPath, errno);
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace platform
