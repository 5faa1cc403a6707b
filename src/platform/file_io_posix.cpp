#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/file_io_seam.h"
#include "platform/read_handle.h"

namespace platform {
namespace {

// Closes the descriptor on every path out of a scope.
struct TFd {
  int Value = -1;
  ~TFd() {
    if (Value >= 0) close(Value);
  }
};

std::string Folder(const std::string& APath) {
  const size_t slash = APath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return APath.substr(0, slash);
}

// A name no other writer uses at the same time: process id and a counter.
std::string TemporaryName(const std::string& APath) {
  static std::atomic<unsigned> counter{0};
  return APath + "." + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

bool ReadWholeFile(const String& APath, std::string& ABytes) {
  TFd file;
  file.Value = static_cast<int>(OpenForReading(APath));
  if (file.Value < 0) return false;
  ABytes.clear();
  // Read straight into ABytes, whose storage a caller reading often keeps;
  // one byte more than the size, so the end is seen without another block.
  struct stat st;
  size_t expected = 0;
  if (fstat(file.Value, &st) == 0 && S_ISREG(st.st_mode)) expected = static_cast<size_t>(st.st_size);
  ABytes.resize(expected + 1 > 4096 ? expected + 1 : 4096);
  size_t used = 0;
  for (;;) {
    if (used == ABytes.size()) ABytes.resize(2 * ABytes.size());
    const ssize_t n = read(file.Value, &ABytes[used], ABytes.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ABytes.clear();
      throw FileError(TFileAction::Open, APath, errno);  // a folder fails here with EISDIR
    }
    used += static_cast<size_t>(n);
  }
  ABytes.resize(used);
  return true;
}

void ReplaceWholeFile(const String& APath, const std::string& ABytes) {
  const std::string path = Utf16ToUtf8(APath);
  const std::string temp = TemporaryName(path);
  // The new file gets the old one's permissions, as a file edited in place would keep them.
  mode_t mode = 0666;
  struct stat old;
  const bool hadOld = stat(path.c_str(), &old) == 0;
  if (hadOld) mode = old.st_mode & 07777;

  TFd file;
  file.Value = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hadOld ? 0600 : mode);
  if (file.Value < 0) throw FileError(TFileAction::Create, APath, errno);
  auto fail = [&](EFileError AError) {
    close(file.Value);
    file.Value = -1;
    unlink(temp.c_str());
    throw AError;
  };
  if (hadOld && fchmod(file.Value, mode) != 0) {
    // Not fatal: the content matters more than the permissions.
  }
  size_t done = 0;
  while (done < ABytes.size()) {
    bool simulated = false;
    const size_t allowed = AllowedWrite(ABytes.size() - done, simulated);
    ssize_t n = allowed > 0 ? write(file.Value, ABytes.data() + done, allowed) : 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(FileError(TFileAction::Write, APath, errno));
    }
    done += static_cast<size_t>(n);
    if (simulated) fail(FileError(TFileAction::Write, APath, ENOSPC));
  }
  if (fsync(file.Value) != 0) fail(FileError(TFileAction::Write, APath, errno));
  const int closed = close(file.Value);
  file.Value = -1;
  if (closed != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw FileError(TFileAction::Write, APath, error);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw FileError(TFileAction::Create, APath, error);
  }
  // The rename itself reaches the disk only with its folder.
  TFd folder;
  folder.Value = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.Value >= 0) fsync(folder.Value);
}

}  // namespace platform
