#pragma once
// Internal to file_system: the simulated refusal and the count of failures.
#include "platform/file_system.h"

namespace platform {

// True when APath is the file whose renames and deletions are to fail.
bool IsRenameRefused(const String& APath);
// Counts one failed rename; returns false for use as its result.
bool CountFailedRename();

}  // namespace platform
