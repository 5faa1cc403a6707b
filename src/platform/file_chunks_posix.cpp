#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_chunks.h"
#include "platform/file_error.h"

namespace platform {
TFileChunks::~TFileChunks() {
  if (FHandle >= 0) close(static_cast<int>(FHandle));
}

bool TFileChunks::Open(const String& APath) {
  FPath = APath;
  const int fd = open(Utf16ToUtf8(APath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(TFileAction::Open, APath, errno);
  }
  FHandle = fd;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) FSize = static_cast<size_t>(st.st_size);
  return true;
}

size_t TFileChunks::Read(char* ABuffer, size_t ASize) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(FHandle), ABuffer, ASize);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw FileError(TFileAction::Open, FPath, errno);  // a folder fails here with EISDIR
  }
}

}  // namespace platform
