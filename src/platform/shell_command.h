#pragma once
// Starting the command interpreter for a one-off command.
#include "platform/text.h"

namespace platform {

// Starts the system's command interpreter (cmd.exe from the system folder,
// never one found by name) with AParameters, window hidden, and does not wait.
// Failures are not reported.
void LaunchCommandInterpreter(const String& AParameters);

}  // namespace platform
