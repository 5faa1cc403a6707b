// POSIX has no share modes: a second writer is not kept out as on Windows,
// and the file may always be removed or renamed while open.
// O_APPEND puts every write at the end of the file as one piece, also when two
// threads write at once.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/append_file.h"

namespace platform {

intptr_t TAppendFile::OpenAtEnd(const String& AFileName, bool& AHeld) {
  AHeld = false;
  const int fd = ::open(Utf16ToUtf8(AFileName).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd < 0 ? kInvalid : fd;
}

size_t TAppendFile::WriteAtEnd(const char* AData, size_t ASize) {
  const ssize_t r = ::write(static_cast<int>(FHandle), AData, ASize);
  return r > 0 ? static_cast<size_t>(r) : 0;
}

int64_t TAppendFile::Size() const {
  struct stat st;
  if (!IsOpen() || ::fstat(static_cast<int>(FHandle), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

bool TAppendFile::IsStillNamed(const String& AFileName) {
  if (!IsOpen()) return true;
  struct stat mine, named;
  if (::fstat(static_cast<int>(FHandle), &mine) != 0) return true;
  if (mine.st_nlink == 0) return false;  // removed
  if (::stat(Utf16ToUtf8(AFileName).c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void TAppendFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
