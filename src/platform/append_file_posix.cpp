// POSIX has no share modes: a second writer is not kept out as on Windows.
// O_APPEND puts every write at the end of the file as one piece, also when two
// threads write at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/append_file.h"

namespace platform {

bool AppendFile::Open(const String& fileName) {
  if (IsOpen()) return true;
  const int fd = ::open(Utf16ToUtf8(fileName).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  FHandle = fd;
  return true;
}

void AppendFile::Write(const char* data, size_t size) {
  if (!IsOpen() || size == 0) return;
  const ssize_t r = ::write(static_cast<int>(FHandle), data, size);
  (void)r;
}

int64_t AppendFile::Size() const {
  struct stat st;
  if (!IsOpen() || ::fstat(static_cast<int>(FHandle), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

void AppendFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
