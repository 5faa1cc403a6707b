#include <windows.h>

#include "platform/library.h"

namespace platform {

namespace {

const wchar_t* Wide(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

String SystemMessage(DWORD Code) {
  wchar_t* buffer = nullptr;
  // Language 0: the message as Windows formats it when no particular language is asked for.
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  String text;
  if (len > 0 && buffer != nullptr) text.assign(reinterpret_cast<const char16_t*>(buffer), len);
  if (buffer != nullptr) LocalFree(buffer);
  if (text.empty()) text = u"System error " + IntToString(static_cast<long long>(Code));
  return TrimSystemMessage(std::move(text));
}

}  // namespace

char16_t LibraryPathDelimiter() { return u'\\'; }

String LongFolderName(const String& Folder) {
  constexpr DWORD kBufferSize = 512;
  wchar_t buffer[kBufferSize];
  const DWORD len = GetLongPathNameW(Wide(Folder), buffer, kBufferSize);
  // 0 is a failure and a length of the buffer or more means it did not fit:
  // the buffer then holds nothing to read.
  if (len == 0 || len >= kBufferSize) return Folder;
  return String(reinterpret_cast<const char16_t*>(buffer), len);
}

bool LibraryFileExists(const String& Path) {
  const DWORD attributes = GetFileAttributesW(Wide(Path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void* LoadLibraryFile(const String& Path, String& Error) {
  HMODULE module = LoadLibraryW(Wide(Path));
  if (module == nullptr) {
    Error = SystemMessage(GetLastError());
    return nullptr;
  }
  return reinterpret_cast<void*>(module);
}

void* FindLibraryEntry(void* Library, const char* Name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Library), Name));
}

}  // namespace platform
