#include "platform/same_file_path.h"

#include <windows.h>

#include <string>

#include "platform/wide_text_win.h"

namespace platform {

namespace {

String FullPathOf(const String& APath) {
  const DWORD size = GetFullPathNameW(Wide(APath), 0, nullptr, nullptr);
  if (size == 0) return APath;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(Wide(APath), size, &full[0], nullptr);
  if (length == 0 || length >= size) return APath;
  return FromWide(full.c_str(), length);
}

}  // namespace

bool SameFilePath(const String& AA, const String& AB) {
  const String a = FullPathOf(AA);
  const String b = FullPathOf(AB);
  return CompareStringOrdinal(Wide(a), -1, Wide(b), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace platform
