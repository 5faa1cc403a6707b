/*
 * Reads a file through a handle that Open stores and the destructor closes; Size and ReadAt need
 * an Open that returned true. ReadAt gives every request its own position and repeats until the
 * buffer is full or the file ends.
 */
#include <windows.h>

#include <algorithm>

#include "platform/positioned_file.h"
#include "platform/file_error.h"
#include "platform/read_handle.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AH) { return reinterpret_cast<HANDLE>(AH); }

}  // namespace

TPositionedFile::~TPositionedFile() { CloseReading(FHandle); }

bool TPositionedFile::Open(const String& APath) {
  FPath = APath;
  FHandle = OpenForReading(APath);
  return FHandle != -1;
}

uint64_t TPositionedFile::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(FHandle), &size)) throw FileError(TFileAction::Read, FPath, GetLastError());
  return static_cast<uint64_t>(size.QuadPart);
}

size_t TPositionedFile::ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const {
  size_t done = 0;
  while (done < ASize) {
    OVERLAPPED at = {};
    const uint64_t position = AOffset + done;
    // The 64-bit position travels as two halves: 0x140000000 gives Offset 0x40000000 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    // ReadFile counts in 32 bits, so a larger request goes in pieces of at most 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(ASize - done, 1u << 30));
    if (!ReadFile(AsHandle(FHandle), ABuffer + done, want, &n, &at)) {
      const DWORD error = GetLastError();
      // A read at or past the end can fail with this code: it ends the loop, keeping what was
      // read.
      if (error == ERROR_HANDLE_EOF) break;
      throw FileError(TFileAction::Read, FPath, error);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace platform
