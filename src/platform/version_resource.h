#pragma once
// Resources carried by the executable: its version and its texts.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// The file version of a file's version resource as four 16-bit parts, most
// significant first. False, parts untouched, when the file has none.
// POSIX files carry no version resource: the running executable reports the
// project version it was built with, any other file none.
bool ReadFileVersionResource(const String& AFileName, uint16_t AParts[4]);

// A text of the running executable's string table; empty when it has none
// (always on POSIX).
String LoadExecutableString(unsigned AId);

}  // namespace platform
