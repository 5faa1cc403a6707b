#include <windows.h>
#include <shellapi.h>

#include "platform/command_line.h"

namespace platform {

// The wide command line: argv holds ANSI text, which loses what the code page lacks.
std::vector<String> CommandLineArguments(int, char**) {
  std::vector<String> args;
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!w) return args;
  for (int i = 1; i < n; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(w[i]));
  LocalFree(w);
  return args;
}

}  // namespace platform
