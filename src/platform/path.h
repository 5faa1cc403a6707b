#pragma once
// The folder and file-name parts of a Windows path as the service's log
// settings use them, on every platform: split at the last "\" or ":", keeping
// a "\" that follows ":" or "\" (a drive root).
#include "platform/text.h"

struct TPathParts {
  String Folder;
  String Name;
};
TPathParts SplitPath(const String& APath);
