#include <windows.h>

#include "platform/append_file.h"

namespace platform {
namespace {

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

bool AppendFile::Open(const String& fileName) {
  if (IsOpen()) return true;
  // Readers may look at the log while it is written; a second writer may not.
  // A synchronous handle: the system serialises its writes, each at the file
  // pointer, which only ever moves on from the end, so writes of two threads
  // land whole, one after the other. (Append-only access would too on Windows,
  // but Wine then loses and tears lines of threads writing at once.)
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.c_str()), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER zero{};
  SetFilePointerEx(h, zero, nullptr, FILE_END);
  FHandle = reinterpret_cast<intptr_t>(h);
  return true;
}

void AppendFile::Write(const char* data, size_t size) {
  if (!IsOpen() || size == 0) return;
  DWORD written = 0;
  WriteFile(H(FHandle), data, static_cast<DWORD>(size), &written, nullptr);
}

int64_t AppendFile::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(H(FHandle), &size)) return 0;
  return size.QuadPart;
}

void AppendFile::Close() {
  if (IsOpen()) CloseHandle(H(FHandle));
  FHandle = kInvalid;
}

}  // namespace platform
