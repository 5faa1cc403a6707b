#include <windows.h>

#include <string>
#include <vector>

#include "platform/shell_command.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

// The full path: a cmd.exe beside the service (or in the current folder)
// must never be the one that runs as LocalSystem. Empty when the system
// folder cannot be read.
std::wstring CommandInterpreterPath() {
  std::vector<wchar_t> dir(MAX_PATH + 1);
  UINT n = GetSystemDirectoryW(dir.data(), static_cast<UINT>(dir.size()));
  if (n >= dir.size()) {
    dir.resize(n + 1);
    n = GetSystemDirectoryW(dir.data(), static_cast<UINT>(dir.size()));
  }
  if (n == 0 || n >= dir.size()) return std::wstring();
  std::wstring cmd(dir.data(), n);
  if (cmd.back() != L'\\') cmd += L'\\';
  return cmd + L"cmd.exe";
}

// The process is created directly rather than through the shell: the shell's
// launch may hand the work to extensions and wait on them, and a service
// thread held there stops answering the service manager (seen under Wine on a
// loaded machine, for minutes). Hidden, without a console window, inheriting
// no handle (the log's included). Null when nothing was started.
HANDLE StartHidden(const String& AParameters) {
  const std::wstring cmd = CommandInterpreterPath();
  if (cmd.empty()) return nullptr;
  std::wstring line = L"\"" + cmd + L"\" " + std::wstring(Wide(AParameters));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

}  // namespace

void LaunchCommandInterpreter(const String& AParameters) {
  if (HANDLE process = StartHidden(AParameters)) CloseHandle(process);
}

TCommandProcess::~TCommandProcess() {
  if (FHandle != nullptr) CloseHandle(static_cast<HANDLE>(FHandle));
}

bool TCommandProcess::WaitFor(int32_t ATimeoutMs) {
  if (FHandle == nullptr) return true;
  const DWORD ms = ATimeoutMs < 0 ? 0 : static_cast<DWORD>(ATimeoutMs);
  // A wait that fails cannot be waited out either: it counts as ended.
  return WaitForSingleObject(static_cast<HANDLE>(FHandle), ms) != WAIT_TIMEOUT;
}

bool TCommandProcess::GetExitCode(uint32_t& ACode) {
  DWORD code = 0;
  if (FHandle == nullptr || !GetExitCodeProcess(static_cast<HANDLE>(FHandle), &code) || code == STILL_ACTIVE)
    return false;
  ACode = code;
  return true;
}

std::unique_ptr<TCommandProcess> StartCommandInterpreter(const String& AParameters) {
  HANDLE process = StartHidden(AParameters);
  if (process == nullptr) return nullptr;
  return std::make_unique<TCommandProcess>(process);
}

}  // namespace platform
