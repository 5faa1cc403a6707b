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

TProcessLiveness ProcessLiveness(uint32_t AProcessId) {
  if (AProcessId == 0) return TProcessLiveness::Unknown;
  // The service manager may keep a handle to a process that was killed, so
  // that its id still opens: only its end, signalled, tells.
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessId);
  if (process == nullptr) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER) return TProcessLiveness::Ended;
    // A process of another account: it exists, but whether it ended is not ours to see.
    if (error != ERROR_ACCESS_DENIED) return TProcessLiveness::Unknown;
    process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessId);
    if (process == nullptr) return TProcessLiveness::Unknown;
    DWORD code = 0;
    const BOOL told = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!told) return TProcessLiveness::Unknown;
    return code == STILL_ACTIVE ? TProcessLiveness::Running : TProcessLiveness::Ended;
  }
  const DWORD waited = WaitForSingleObject(process, 0);
  CloseHandle(process);
  if (waited == WAIT_OBJECT_0) return TProcessLiveness::Ended;
  return waited == WAIT_TIMEOUT ? TProcessLiveness::Running : TProcessLiveness::Unknown;
}

}  // namespace platform
