#include <windows.h>

#include "platform/file_system.h"

namespace platform {
namespace {

const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

String FolderPartOf(const String& fileName) {
  const auto pos = fileName.find_last_of(u"\\:");
  return pos == String::npos ? String() : fileName.substr(0, pos + 1);
}

bool IsExistingFile(const String& path) {
  const DWORD attr = GetFileAttributesW(W(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const String& path) {
  const DWORD attr = GetFileAttributesW(W(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateOneFolder(const String& path) { return CreateDirectoryW(W(path), nullptr) != 0; }

bool RenameFileTo(const String& from, const String& to, bool replace) {
  return MoveFileExW(W(from), W(to), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool DeleteFileAt(const String& path) { return DeleteFileW(W(path)) != 0; }

}  // namespace platform
