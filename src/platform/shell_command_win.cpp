#include <windows.h>
#include <shellapi.h>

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

}  // namespace

void LaunchCommandInterpreter(const String& AParameters) {
  const std::wstring cmd = CommandInterpreterPath();
  if (cmd.empty()) return;
  ShellExecuteW(nullptr, nullptr, cmd.c_str(), Wide(AParameters), nullptr, SW_HIDE);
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
  const std::wstring cmd = CommandInterpreterPath();
  if (cmd.empty()) return nullptr;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // The process handle to wait on; the launch done when the call returns.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpFile = cmd.c_str();
  info.lpParameters = Wide(AParameters);
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || info.hProcess == nullptr) return nullptr;
  return std::make_unique<TCommandProcess>(info.hProcess);
}

}  // namespace platform
