#pragma once
// Whole-file reading and the all-or-nothing replacement of a file's content.
#include <cstddef>
#include <string>

#include "platform/text.h"

namespace platform {

// Reads the whole file into ABytes (reusing its storage). False, ABytes
// unchanged, when the file (or its folder) does not exist; raises EFileError
// with the system's reason for anything else, a folder of that name included.
bool ReadWholeFile(const String& APath, std::string& ABytes);

// Replaces the file's content so that either the old or the new content is
// found afterwards, never a mix or nothing: the bytes go to a new file in the
// same folder, are flushed to disk and then take the old file's place in one
// step. Raises EFileError with the system's reason; on failure before the
// replacement the old file is untouched and the new one removed.
void ReplaceWholeFile(const String& APath, const std::string& ABytes);

// Removes the new files of replacements of APath that another process began
// and never finished (it was killed between the write and the replacement);
// returns how many went. A replacement of this process is left alone.
int RemoveStaleReplacements(const String& APath);

// Test seam: after this many more bytes have been written by ReplaceWholeFile,
// the next write fails once as on a full disk. A negative count switches it off.
void SimulateWriteFailureAfter(long long ABytes);

}  // namespace platform
