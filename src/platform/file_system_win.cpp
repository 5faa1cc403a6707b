#include <windows.h>

#include "platform/file_system.h"
#include "platform/path_split.h"
#include "platform/wide_text_win.h"

namespace platform {

String FolderPartOf(const String& fileName) { return FolderWithSeparator(fileName, PathSeparators::BackslashOrColon); }

bool IsExistingFile(const String& path) {
  const DWORD attr = GetFileAttributesW(Wide(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const String& path) {
  const DWORD attr = GetFileAttributesW(Wide(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateOneFolder(const String& path) { return CreateDirectoryW(Wide(path), nullptr) != 0; }

bool RenameFileTo(const String& from, const String& to, bool replace) {
  return MoveFileExW(Wide(from), Wide(to), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool DeleteFileAt(const String& path) { return DeleteFileW(Wide(path)) != 0; }

}  // namespace platform
