#pragma once
// Folder and file-name parts of a Windows path, on every platform. Callers
// differ in which characters end a folder name; each names its set.
#include <cstddef>

#include "platform/text.h"

namespace platform {

enum class TPathSeparators {
  BackslashOrColon,       // "\" and a drive's ":" (C:a.log names a.log)
  BackslashOrSlash,       // "\" and "/"
  BackslashSlashOrColon,  // all three
};

bool IsPathSeparator(char16_t AC, TPathSeparators ASeparators);

// Index of the last separator in path; String::npos when there is none.
size_t LastPathSeparator(const String& APath, TPathSeparators ASeparators);

// Everything up to and including the last separator; empty when there is none.
String FolderWithSeparator(const String& APath, TPathSeparators ASeparators);

// Everything after the last separator; the whole path when there is none.
String FileNamePart(const String& APath, TPathSeparators ASeparators);

// The folder and file-name parts as the log settings use them: split at the last
// "\" or ":"; the folder drops that separator, except a "\" right after ":" or "\",
// so a drive's root stays a root (C:\a.log gives C:\ and a.log).
struct TPathParts {
  String Folder;
  String Name;
};
TPathParts SplitPath(const String& APath);

}  // namespace platform
