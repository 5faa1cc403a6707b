#pragma once
// Internal to the platform's file readers: the one way they open a file for
// reading, so that every reader finds a file missing, fails and shares it alike.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// How the reader will move through the file: Windows reads ahead for Sequential.
enum class TReadOrder { Any, Sequential };

// APath opened for reading, others free to go on writing, renaming or deleting
// it: the HANDLE on Windows, the descriptor on POSIX. -1 when the file (or its
// folder) does not exist; raises EFileError with the system's reason for
// anything else (Windows refuses a folder here, POSIX opens it).
intptr_t OpenForReading(const String& APath, TReadOrder AOrder = TReadOrder::Any);
// Closes what OpenForReading gave; -1 is left alone.
void CloseReading(intptr_t AHandle);

}  // namespace platform
