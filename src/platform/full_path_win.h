#pragma once
// The absolute form of a file name, as the system resolves it (current
// folder, drive-relative names, "/" separators), for the Windows files of this
// layer. The name unchanged when the system cannot resolve it.
#include <windows.h>

#include <string>

#include "platform/text.h"
#include "platform/wide_text_win.h"

namespace platform {

inline String FullPathName(const String& APath) {
  const DWORD size = GetFullPathNameW(Wide(APath), 0, nullptr, nullptr);
  if (size == 0) return APath;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(Wide(APath), size, &full[0], nullptr);
  if (length == 0 || length >= size) return APath;
  return FromWide(full.c_str(), length);
}

}  // namespace platform
