// Firewall commands exist only on Windows; elsewhere nothing is started, so
// there is never a process to wait for.
#include "platform/shell_command.h"

namespace platform {

void LaunchCommandInterpreter(const String&) {}

TCommandProcess::~TCommandProcess() = default;

bool TCommandProcess::WaitFor(int32_t) { return true; }

bool TCommandProcess::GetExitCode(uint32_t&) { return false; }

std::unique_ptr<TCommandProcess> StartCommandInterpreter(const String&) { return nullptr; }

}  // namespace platform
