#include <windows.h>

#include "platform/append_file.h"
#include "platform/append_file_seam.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AHandle) { return reinterpret_cast<HANDLE>(AHandle); }

bool SameFile(const BY_HANDLE_FILE_INFORMATION& AA, const BY_HANDLE_FILE_INFORMATION& AB) {
  return AA.dwVolumeSerialNumber == AB.dwVolumeSerialNumber && AA.nFileIndexHigh == AB.nFileIndexHigh &&
         AA.nFileIndexLow == AB.nFileIndexLow;
}

}  // namespace

bool TAppendFile::Open(const String& AFileName) {
  if (IsOpen()) return true;
  FHeld = CountHeld(TakeSimulatedHold());
  if (FHeld) return false;
  // Readers may look at the log while it is written, and an administrator may
  // remove or rename it (the owner notices and starts the file again); a
  // second writer may not open it.
  // A synchronous handle: the system serialises its writes, each at the file
  // pointer, which only ever moves on from the end, so writes of two threads
  // land whole, one after the other. (Append-only access would too on Windows,
  // but Wine then loses and tears lines of threads writing at once.)
  HANDLE h = CreateFileW(Wide(AFileName), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    FHeld = CountHeld(GetLastError() == ERROR_SHARING_VIOLATION);
    return false;
  }
  LARGE_INTEGER zero{};
  SetFilePointerEx(h, zero, nullptr, FILE_END);
  FHandle = reinterpret_cast<intptr_t>(h);
  return true;
}

size_t TAppendFile::Write(const char* AData, size_t ASize) {
  if (!IsOpen() || ASize == 0) return 0;
  bool fail = false;
  const size_t allowed = AllowedAppend(ASize, fail);
  if (allowed == 0) return 0;
  DWORD written = 0;
  WriteFile(AsHandle(FHandle), AData, static_cast<DWORD>(allowed), &written, nullptr);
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
  HANDLE again = CreateFileW(Wide(AFileName), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (again == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER zero{};
  SetFilePointerEx(again, zero, nullptr, FILE_END);
  FHandle = reinterpret_cast<intptr_t>(again);
  return true;
}

void TAppendFile::Close() {
  if (IsOpen()) CloseHandle(AsHandle(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
