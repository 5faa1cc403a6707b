#pragma once
// The few file-system operations the log needs besides its own file.
// None of them raises; each says whether it succeeded.
#include "platform/text.h"

namespace platform {

// The folder part of a file name: everything up to and including the last
// folder separator (Windows: "\" or ":"; POSIX: "/"). Empty when there is none.
String FolderPartOf(const String& fileName);

// A file (not a folder) of that name exists.
bool IsExistingFile(const String& path);
// A folder of that name exists.
bool IsExistingFolder(const String& path);
// Creates one folder; its parent must exist already.
bool CreateOneFolder(const String& path);
// Renames a file; fails when the new name is taken, unless replace is set.
bool RenameFileTo(const String& from, const String& to, bool replace = false);
bool DeleteFileAt(const String& path);

}  // namespace platform
