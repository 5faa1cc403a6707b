#pragma once
// The arguments the process was started with, as UTF-16.
#include <vector>

#include "platform/text.h"

namespace platform {

// Every argument after the program name.
std::vector<String> CommandLineArguments(int AArgc, char** AArgv);

}  // namespace platform
