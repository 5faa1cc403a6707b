#include <windows.h>

#include "platform/file_error.h"
#include "platform/read_handle.h"
#include "platform/wide_text_win.h"

namespace platform {

intptr_t OpenForReading(const String& APath, TReadOrder AOrder) {
  // The service keeps its log open for writing and renames it at rotation, an
  // editor replaces the settings file: both must go on while a reader holds it.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (AOrder == TReadOrder::Sequential ? FILE_FLAG_SEQUENTIAL_SCAN : DWORD{0});
  const HANDLE h = CreateFileW(Wide(APath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return -1;
    throw FileError(TFileAction::Open, APath, error);  // a folder fails here with access denied
  }
  return reinterpret_cast<intptr_t>(h);
}

void CloseReading(intptr_t AHandle) {
  if (AHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(AHandle));
}

}  // namespace platform
