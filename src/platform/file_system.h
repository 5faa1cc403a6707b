#pragma once
// The few file-system operations the log needs besides its own file.
// None of them raises; each says whether it succeeded.
#include <vector>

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

// The files (not folders) in the folder of APrefix whose names begin with its
// name part, compared as the system compares names (Windows: letter case
// ignored): for each, the rest of its name after that part. One look at the
// folder, however many names it holds.
std::vector<String> NameEndingsOfFiles(const String& APrefix);

// Test seam: renames and deletions of the file APath fail, as while a viewer
// holds it without sharing its removal (Windows); an empty path ends it.
void SimulateRenameRefused(const String& APath);
// Renames that have failed so far, for whatever reason.
long long FailedRenames();

}  // namespace platform
