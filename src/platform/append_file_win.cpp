#include <windows.h>

#include "platform/append_file.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AHandle) { return reinterpret_cast<HANDLE>(AHandle); }

bool SameFile(const BY_HANDLE_FILE_INFORMATION& AA, const BY_HANDLE_FILE_INFORMATION& AB) {
  return AA.dwVolumeSerialNumber == AB.dwVolumeSerialNumber && AA.nFileIndexHigh == AB.nFileIndexHigh &&
         AA.nFileIndexLow == AB.nFileIndexLow;
}

// The file opened with ADisposition (OPEN_ALWAYS creates it), its pointer at
// the end. Readers may look at the log while it is written, and an
// administrator may remove or rename it (the owner notices and starts the file
// again); a second writer may not open it.
// A synchronous handle: the system serialises its writes, each at the file
// pointer, which only ever moves on from the end, so writes of two threads
// land whole, one after the other. (Append-only access would too on Windows,
// but Wine then loses and tears lines of threads writing at once.)
HANDLE OpenForAppending(const String& AFileName, DWORD ADisposition) {
  const HANDLE h = CreateFileW(Wide(AFileName), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, ADisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  LARGE_INTEGER zero{};
  SetFilePointerEx(h, zero, nullptr, FILE_END);
  return h;
}

}  // namespace

intptr_t TAppendFile::OpenAtEnd(const String& AFileName, bool& AHeld) {
  const HANDLE h = OpenForAppending(AFileName, OPEN_ALWAYS);
  AHeld = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
  return reinterpret_cast<intptr_t>(h);
}

size_t TAppendFile::WriteAtEnd(const char* AData, size_t ASize) {
  DWORD written = 0;
  WriteFile(AsHandle(FHandle), AData, static_cast<DWORD>(ASize), &written, nullptr);
  return written;
}

int64_t TAppendFile::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(AsHandle(FHandle), &size)) return 0;
  return size.QuadPart;
}

bool TAppendFile::IsStillNamed(const String& AFileName) {
  if (!IsOpen()) return true;
  // Removed while open: the name stays until the last handle closes (Windows
  // before 10), or is gone at once (later Windows, Wine).
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(AsHandle(FHandle), FileStandardInfo, &standard, sizeof standard) &&
      (standard.DeletePending || standard.NumberOfLinks == 0))
    return false;
  BY_HANDLE_FILE_INFORMATION mine{};
  if (!GetFileInformationByHandle(AsHandle(FHandle), &mine)) return true;
  // No access asked: only the identity is read, whatever others hold.
  HANDLE named = CreateFileW(Wide(AFileName), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION other{};
  const bool known = GetFileInformationByHandle(named, &other) != 0;
  CloseHandle(named);
  if (!known) return true;
  if (!SameFile(mine, other)) return false;
  // Wine (8) reports no pending removal: the name and the file stay, looking
  // the same, until the last handle closes. Closing ours lets such a removal
  // finish; the file is found again only when it was not removed.
  Close();
  const HANDLE again = OpenForAppending(AFileName, OPEN_EXISTING);
  if (again == INVALID_HANDLE_VALUE) return false;
  FHandle = reinterpret_cast<intptr_t>(again);
  return true;
}

void TAppendFile::Close() {
  if (IsOpen()) CloseHandle(AsHandle(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
