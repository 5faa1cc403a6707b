/*
 * Expands both names with FullPathName, then compares them ordinally, so the user's language
 * settings do not affect the result.
 */
#include "platform/same_file_path.h"

#include <windows.h>

#include <string>

#include "platform/full_path_win.h"
#include "platform/wide_text_win.h"

namespace platform {

bool SameFilePath(const String& AA, const String& AB) {
  const String a = FullPathName(AA);
  const String b = FullPathName(AB);
  return CompareStringOrdinal(Wide(a), -1, Wide(b), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace platform
