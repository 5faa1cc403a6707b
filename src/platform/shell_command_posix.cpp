// Firewall commands exist only on Windows; elsewhere nothing is started.
#include "platform/shell_command.h"

namespace platform {

void LaunchCommandInterpreter(const String&) {}

}  // namespace platform
