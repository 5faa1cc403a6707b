#pragma once
// Whether two names given for a file name the same one, as the system resolves
// them: relative names from the working folder, letter case as it matters there.
#include "platform/text.h"

namespace platform {

// Windows: the full paths ("/" and "\", "." and ".." resolved) match without
// regard to letter case. POSIX: the real paths (links resolved) match; a name
// that cannot be resolved is taken as written. Never raises.
bool SameFilePath(const String& AA, const String& AB);

}  // namespace platform
