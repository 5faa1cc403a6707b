#pragma once
// The few file-system operations the log needs besides its own file.
// None of them raises; each says whether it succeeded.
#include "platform/text.h"

namespace platform {

// The folder part of a file name: everything up to and including the last
// folder separator (Windows: "\" or ":"; POSIX: "/"). Empty when there is none.
String FolderPartOf(const String& AFileName);

// A file (not a folder) of that name exists.
bool IsExistingFile(const String& APath);
// A folder of that name exists.
bool IsExistingFolder(const String& APath);
// Creates one folder; its parent must exist already.
bool CreateOneFolder(const String& APath);
// Renames a file; fails when the new name is taken, unless replace is set.
bool RenameFileTo(const String& AFrom, const String& ATo, bool AReplace = false);
bool DeleteFileAt(const String& APath);

}  // namespace platform
