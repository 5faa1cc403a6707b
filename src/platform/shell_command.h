#pragma once
// Starting the command interpreter for a one-off command.
#include <cstdint>
#include <memory>

#include "platform/text.h"

namespace platform {

// Starts the system's command interpreter (cmd.exe from the system folder,
// never one found by name) with AParameters, window hidden, and does not wait.
// Failures are not reported.
void LaunchCommandInterpreter(const String& AParameters);

// A command interpreter started by StartCommandInterpreter. Freeing it lets
// go of the process without ending it.
class TCommandProcess {
 public:
  explicit TCommandProcess(void* AHandle) : FHandle(AHandle) {}
  ~TCommandProcess();
  TCommandProcess(const TCommandProcess&) = delete;
  TCommandProcess& operator=(const TCommandProcess&) = delete;

  // Waits up to ATimeoutMs for the process to end; true once it has ended.
  bool WaitFor(int32_t ATimeoutMs);
  // The exit code once the process has ended; false before, or when unknown.
  bool GetExitCode(uint32_t& ACode);

 private:
  void* FHandle;  // the system's process handle
};

// As LaunchCommandInterpreter, and hands back the started process so that the
// caller can wait for it; null when nothing was started.
std::unique_ptr<TCommandProcess> StartCommandInterpreter(const String& AParameters);

}  // namespace platform
