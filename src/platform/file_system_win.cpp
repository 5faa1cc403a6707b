#include <windows.h>

#include "platform/file_system.h"
#include "platform/path_split.h"
#include "platform/wide_text_win.h"

namespace platform {

String FolderPartOf(const String& AFileName) {
  return FolderWithSeparator(AFileName, TPathSeparators::BackslashOrColon);
}

bool IsExistingFile(const String& APath) {
  const DWORD attr = GetFileAttributesW(Wide(APath));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const String& APath) {
  const DWORD attr = GetFileAttributesW(Wide(APath));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateOneFolder(const String& APath) { return CreateDirectoryW(Wide(APath), nullptr) != 0; }

bool RenameFileTo(const String& AFrom, const String& ATo, bool AReplace) {
  return MoveFileExW(Wide(AFrom), Wide(ATo), AReplace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool DeleteFileAt(const String& APath) { return DeleteFileW(Wide(APath)) != 0; }

}  // namespace platform
