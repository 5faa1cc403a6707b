#include <windows.h>

#include <vector>

#include "platform/process.h"
#include "platform/wide_text_win.h"

namespace platform {

String ExecutablePath() {
  // The path may be longer than MAX_PATH: grow until it fits.
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return String();
    if (n < buf.size()) return FromWide(buf.data(), n);
    if (buf.size() >= 32768) return String();
    buf.resize(buf.size() * 2);
  }
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace platform
