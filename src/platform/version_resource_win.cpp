/*
 * Reads a file's version block and the running executable's string table through the Windows
 * resource calls.
 */
#include <windows.h>

#include <vector>

#include "platform/version_resource.h"
#include "platform/wide_text_win.h"

namespace platform {

bool ReadFileVersionResource(const String& AFileName, uint16_t AParts[4]) {
  const wchar_t* name = Wide(AFileName);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(name, &ignored);
  if (size == 0) return false;
  std::vector<unsigned char> buf(size);
  if (!GetFileVersionInfoW(name, 0, size, buf.data())) return false;
  // Will point into buf, so the parts are copied out before buf goes.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&info), &len) || info == nullptr ||
      len < sizeof(VS_FIXEDFILEINFO))
    return false;
  // Each DWORD packs two parts, the high word first: 0x00020005 gives 2 and then 5.
  AParts[0] = HIWORD(info->dwFileVersionMS);
  AParts[1] = LOWORD(info->dwFileVersionMS);
  AParts[2] = HIWORD(info->dwFileVersionLS);
  AParts[3] = LOWORD(info->dwFileVersionLS);
  return true;
}

String LoadExecutableString(unsigned AId) {
  // With a zero buffer size LoadStringW hands out the read-only resource text itself.
  const wchar_t* text = nullptr;
  // The text in the resource need not end with a zero, so the returned length marks its end.
  const int len = LoadStringW(GetModuleHandleW(nullptr), AId, reinterpret_cast<LPWSTR>(&text), 0);
  if (len <= 0 || text == nullptr) return String();
  return FromWide(text, static_cast<size_t>(len));
}

}  // namespace platform
