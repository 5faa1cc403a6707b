/*
 * Reads a file front to back through one descriptor, held from Open until destruction.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_chunks.h"
#include "platform/file_error.h"
#include "platform/read_handle.h"

namespace platform {
TFileChunks::~TFileChunks() { CloseReading(FHandle); }

bool TFileChunks::Open(const String& APath) {
  FPath = APath;
  FHandle = OpenForReading(APath, TReadOrder::Sequential);
  if (FHandle < 0) return false;
  struct stat st;
  // Only a regular file has a meaningful size here; for anything else FSize stays 0.
  if (fstat(static_cast<int>(FHandle), &st) == 0 && S_ISREG(st.st_mode)) FSize = static_cast<size_t>(st.st_size);
  return true;
}

size_t TFileChunks::Read(char* ABuffer, size_t ASize) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(FHandle), ABuffer, ASize);
    // May be fewer bytes than asked for; only 0 means the end.
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw FileError(TFileAction::Open, FPath, errno);  // a folder fails here with EISDIR
  }
}

}  // namespace platform
