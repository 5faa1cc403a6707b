#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "platform/shell_command.h"
#include "platform/wide_text_win.h"

namespace platform {

void LaunchCommandInterpreter(const String& AParameters) {
  // The full path: a cmd.exe beside the service (or in the current folder)
  // must never be the one that runs as LocalSystem.
  std::vector<wchar_t> dir(MAX_PATH + 1);
  UINT n = GetSystemDirectoryW(dir.data(), static_cast<UINT>(dir.size()));
  if (n >= dir.size()) {
    dir.resize(n + 1);
    n = GetSystemDirectoryW(dir.data(), static_cast<UINT>(dir.size()));
  }
  if (n == 0 || n >= dir.size()) return;
  std::wstring cmd(dir.data(), n);
  if (cmd.back() != L'\\') cmd += L'\\';
  cmd += L"cmd.exe";
  ShellExecuteW(nullptr, nullptr, cmd.c_str(), Wide(AParameters), nullptr, SW_HIDE);
}

}  // namespace platform
