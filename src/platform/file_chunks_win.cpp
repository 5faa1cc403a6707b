#include <windows.h>

#include <algorithm>

#include "platform/file_chunks.h"
#include "platform/file_error.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AH) { return reinterpret_cast<HANDLE>(AH); }

}  // namespace

TFileChunks::~TFileChunks() {
  if (FHandle != -1) CloseHandle(AsHandle(FHandle));
}

bool TFileChunks::Open(const String& APath) {
  FPath = APath;
  const HANDLE h = CreateFileW(Wide(APath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    throw FileError(TFileAction::Open, APath, error);  // a folder fails here with access denied
  }
  FHandle = reinterpret_cast<intptr_t>(h);
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) FSize = static_cast<size_t>(size.QuadPart);
  return true;
}

size_t TFileChunks::Read(char* ABuffer, size_t ASize) {
  DWORD n = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(ASize, 1u << 30));
  if (!ReadFile(AsHandle(FHandle), ABuffer, want, &n, nullptr))
    throw FileError(TFileAction::Open, FPath, GetLastError());
  return n;
}

}  // namespace platform
