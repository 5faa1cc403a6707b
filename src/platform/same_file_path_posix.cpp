/*
 * Resolves both names through the file system and compares the results exactly, letter case
 * included.
 */
#include <stdlib.h>

#include "platform/same_file_path.h"

namespace platform {

namespace {

String RealPathOf(const String& APath) {
  // Given a null buffer, realpath allocates the result, freed below.
  char* resolved = realpath(Utf16ToUtf8(APath).c_str(), nullptr);
  if (resolved == nullptr) return APath;
  const String out = Utf8ToUtf16(resolved);
  free(resolved);
  return out;
}

}  // namespace

bool SameFilePath(const String& AA, const String& AB) { return RealPathOf(AA) == RealPathOf(AB); }

}  // namespace platform
