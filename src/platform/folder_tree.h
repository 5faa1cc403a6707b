#pragma once
// Folder creation with every missing parent.
#include "platform/text.h"

namespace platform {

// Creates AFolder and its missing parents; errors are ignored (the caller
// finds out when it uses the folder).
void ForceDirectories(const String& AFolder);

}  // namespace platform
