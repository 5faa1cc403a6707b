#include "platform/command_line.h"

namespace platform {

std::vector<String> CommandLineArguments(int argc, char** argv) {
  std::vector<String> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToUtf16(argv[i]));
  return args;
}

}  // namespace platform
