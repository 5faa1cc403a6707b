/*
 * Converts argv from UTF-8 to UTF-16, leaving out the program name at index 0.
 */
#include "platform/command_line.h"

namespace platform {

std::vector<String> CommandLineArguments(int AArgc, char** AArgv) {
  std::vector<String> args;
  for (int i = 1; i < AArgc; ++i) args.push_back(Utf8ToUtf16(AArgv[i]));
  return args;
}

}  // namespace platform
