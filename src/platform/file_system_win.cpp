/*
 * Looks up, creates, renames, deletes and lists files through the wide-character Windows API.
 * Renames and deletions ask IsRenameRefused first, and a failed rename is counted on its way to
 * returning false. The listing lets the system narrow the names with a wildcard, then checks each
 * one itself.
 */
#include <windows.h>

#include "platform/file_system.h"
#include "platform/file_system_seam.h"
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
  // The failure value has every bit set, the directory bit included, so without the first test a
  // missing path would pass for a folder.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateOneFolder(const String& APath) { return CreateDirectoryW(Wide(APath), nullptr) != 0; }

bool RenameFileTo(const String& AFrom, const String& ATo, bool AReplace) {
  if (IsRenameRefused(AFrom)) return CountFailedRename();
  return MoveFileExW(Wide(AFrom), Wide(ATo), AReplace ? MOVEFILE_REPLACE_EXISTING : 0) != 0 || CountFailedRename();
}

bool DeleteFileAt(const String& APath) { return !IsRenameRefused(APath) && DeleteFileW(Wide(APath)) != 0; }

std::vector<String> NameEndingsOfFiles(const String& APrefix) {
  const String folder = FolderPartOf(APrefix);
  const String start = APrefix.substr(folder.size());
  std::vector<String> endings;
  WIN32_FIND_DATAW found;
  // The pattern also matches short (8.3) names: each long name is compared again.
  HANDLE search = FindFirstFileW(Wide(APrefix + u"*"), &found);
  if (search == INVALID_HANDLE_VALUE) return endings;
  do {
    // In a do-while loop, continue still runs the condition, so the search moves on to the next
    // entry.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const String name(reinterpret_cast<const char16_t*>(found.cFileName));
    // The length test comes first because the comparison reads start.size() characters of name;
    // TRUE makes it ignore letter case.
    if (name.size() < start.size() ||
        CompareStringOrdinal(reinterpret_cast<const wchar_t*>(name.data()), static_cast<int>(start.size()), Wide(start),
                             static_cast<int>(start.size()), TRUE) != CSTR_EQUAL)
      continue;
    // With the prefix "logs\app.", a file "App.12" yields "12".
    endings.push_back(name.substr(start.size()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return endings;
}

}  // namespace platform
