// POSIX has no share modes: a second writer is not kept out as on Windows,
// and the file may always be removed or renamed while open.
// O_APPEND puts every write at the end of the file as one piece, also when two
// threads write at once.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/append_file.h"
#include "platform/append_file_seam.h"

namespace platform {

bool AppendFile::Open(const String& fileName) {
  if (IsOpen()) return true;
  const int fd = ::open(Utf16ToUtf8(fileName).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  FHandle = fd;
  return true;
}

size_t AppendFile::Write(const char* data, size_t size) {
  if (!IsOpen() || size == 0) return 0;
  bool fail = false;
  const size_t allowed = AllowedAppend(size, fail);
  if (allowed == 0) return 0;
  const ssize_t r = ::write(static_cast<int>(FHandle), data, allowed);
  return r > 0 ? static_cast<size_t>(r) : 0;
}

int64_t AppendFile::Size() const {
  struct stat st;
  if (!IsOpen() || ::fstat(static_cast<int>(FHandle), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

bool AppendFile::IsStillNamed(const String& fileName) {
  if (!IsOpen()) return true;
  struct stat mine, named;
  if (::fstat(static_cast<int>(FHandle), &mine) != 0) return true;
  if (mine.st_nlink == 0) return false;  // removed
  if (::stat(Utf16ToUtf8(fileName).c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void AppendFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
