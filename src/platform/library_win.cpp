#include <windows.h>

#include "platform/library.h"
#include "platform/system_error.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

// The system's text for the last error, full stops removed as well.
String SystemMessage(DWORD ACode) { return TrimSystemMessage(SystemErrorMessage(ACode)); }

}  // namespace

char16_t LibraryPathDelimiter() { return u'\\'; }

String LongFolderName(const String& AFolder) {
  constexpr DWORD kBufferSize = 512;
  wchar_t buffer[kBufferSize];
  const DWORD len = GetLongPathNameW(Wide(AFolder), buffer, kBufferSize);
  // 0 is a failure and a length of the buffer or more means it did not fit:
  // the buffer then holds nothing to read.
  if (len == 0 || len >= kBufferSize) return AFolder;
  return FromWide(buffer, len);
}

bool LibraryFileExists(const String& APath) {
  const DWORD attributes = GetFileAttributesW(Wide(APath));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // The attributes are the link's own: what it points to decides, as for the load.
  HANDLE target = CreateFileW(Wide(APath), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool file =
      GetFileInformationByHandle(target, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(target);
  return file;
}

void* LoadLibraryFile(const String& APath, String& AError) {
  HMODULE module = LoadLibraryW(Wide(APath));
  if (module == nullptr) {
    AError = SystemMessage(GetLastError());
    return nullptr;
  }
  return reinterpret_cast<void*>(module);
}

void* FindLibraryEntry(void* ALibrary, const char* AName) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(ALibrary), AName));
}

}  // namespace platform
