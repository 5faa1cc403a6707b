#include <windows.h>

#include <algorithm>

#include "platform/positioned_file.h"
#include "platform/file_error.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AH) { return reinterpret_cast<HANDLE>(AH); }

}  // namespace

TPositionedFile::~TPositionedFile() {
  if (FHandle != -1) CloseHandle(AsHandle(FHandle));
}

bool TPositionedFile::Open(const String& APath) {
  FPath = APath;
  // The service keeps its log open for writing and renames it at rotation:
  // both must go on while this reader holds it.
  const HANDLE h = CreateFileW(Wide(APath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    throw FileError(TFileAction::Open, APath, error);  // a folder: access denied
  }
  FHandle = reinterpret_cast<intptr_t>(h);
  return true;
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
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(ASize - done, 1u << 30));
    if (!ReadFile(AsHandle(FHandle), ABuffer + done, want, &n, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      throw FileError(TFileAction::Read, FPath, error);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace platform
