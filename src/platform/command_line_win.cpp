#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/command_line.h"
#include "platform/wide_text_win.h"

namespace platform {

// The wide command line: argv holds ANSI text, which loses what the code page lacks.
std::vector<String> CommandLineArguments(int, char**) {
  std::vector<String> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> owned(wide, &LocalFree);
  for (int i = 1; i < count; ++i) args.push_back(FromWide(wide[i]));
  return args;
}

}  // namespace platform
