#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/file_io_seam.h"
#include "platform/full_path_win.h"
#include "platform/read_handle.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

// Wine's ReplaceFileW fails on relative names such as "x.ini" or "a/x.ini".
String FullPath(const String& APath) { return FullPathName(APath); }

// Closes the handle on every path out of a scope.
struct THandle {
  HANDLE Value = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
  }
};

}  // namespace

bool ReadWholeFile(const String& APath, std::string& ABytes) {
  THandle file;
  file.Value = reinterpret_cast<HANDLE>(OpenForReading(APath));
  if (file.Value == INVALID_HANDLE_VALUE) return false;
  ABytes.clear();
  // Read straight into ABytes, whose storage a caller reading often keeps;
  // one byte more than the size, so the end is seen without another block.
  LARGE_INTEGER size;
  size_t expected = 0;
  if (GetFileSizeEx(file.Value, &size) && size.QuadPart > 0) expected = static_cast<size_t>(size.QuadPart);
  ABytes.resize(expected + 1 > 4096 ? expected + 1 : 4096);
  size_t used = 0;
  for (;;) {
    if (used == ABytes.size()) ABytes.resize(2 * ABytes.size());
    const DWORD want = static_cast<DWORD>(std::min<size_t>(ABytes.size() - used, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(file.Value, &ABytes[used], want, &n, nullptr)) {
      const DWORD error = GetLastError();
      ABytes.clear();
      throw FileError(TFileAction::Open, APath, error);
    }
    if (n == 0) break;
    used += n;
  }
  ABytes.resize(used);
  return true;
}

void ReplaceWholeFile(const String& APath, const std::string& ABytes) {
  // A folder is never replaced by a file (Wine's ReplaceFileW would do it).
  const DWORD attributes = GetFileAttributesW(Wide(APath));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileError(TFileAction::Create, APath, ERROR_ACCESS_DENIED);
  static std::atomic<unsigned> counter{0};
  const String target = FullPath(APath);  // messages keep the name as given
  const String temp =
      target + u"." + IntToString(GetCurrentProcessId()) + u"-" + IntToString(counter.fetch_add(1)) + u".tmp";
  THandle file;
  file.Value = CreateFileW(Wide(temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.Value == INVALID_HANDLE_VALUE) throw FileError(TFileAction::Create, APath, GetLastError());
  auto fail = [&](EFileError AError) {
    CloseHandle(file.Value);
    file.Value = INVALID_HANDLE_VALUE;
    DeleteFileW(Wide(temp));
    throw AError;
  };
  size_t done = 0;
  while (done < ABytes.size()) {
    bool simulated = false;
    size_t allowed = AllowedWrite(ABytes.size() - done, simulated);
    if (allowed > 0x10000000) allowed = 0x10000000;
    DWORD n = 0;
    if (allowed > 0 && !WriteFile(file.Value, ABytes.data() + done, static_cast<DWORD>(allowed), &n, nullptr))
      fail(FileError(TFileAction::Write, APath, GetLastError()));
    done += n;
    if (simulated) fail(FileError(TFileAction::Write, APath, ERROR_DISK_FULL));
  }
  if (!FlushFileBuffers(file.Value)) fail(FileError(TFileAction::Write, APath, GetLastError()));
  CloseHandle(file.Value);
  file.Value = INVALID_HANDLE_VALUE;

  // ReplaceFileW keeps the old file's security descriptor and attributes.
  if (ReplaceFileW(Wide(target), Wide(temp), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file has been moved away: the new one must take its name, or at
    // least stay where it is, so that one complete copy always exists.
    if (MoveFileExW(Wide(temp), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    throw FileError(TFileAction::Write, APath, error);
  }
  if (error == ERROR_FILE_NOT_FOUND &&
      MoveFileExW(Wide(temp), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;  // there was no old file
  const DWORD moveError = error == ERROR_FILE_NOT_FOUND ? GetLastError() : error;
  DeleteFileW(Wide(temp));
  throw FileError(TFileAction::Create, APath, moveError);
}

}  // namespace platform
