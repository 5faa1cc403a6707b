#pragma once
// The error of a failed file operation, in the one wording every file reader
// and writer uses: Cannot <action> file "<path>". <the system's reason>
#include <cstdint>

#include "platform/exception.h"
#include "platform/text.h"

namespace platform {

enum class TFileAction { Open, Create, Read, Write };

// ACode is the system's error code (Windows: GetLastError; POSIX: errno).
EFileError FileError(TFileAction AAction, const String& APath, uint32_t ACode);

}  // namespace platform
