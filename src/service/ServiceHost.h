#pragma once
// What the service module needs from the system around it. The service run
// passes the real ones; the tests pass recording fakes, so the whole module
// logic runs without a service manager, a shell or the network library.
#include <cstdint>
#include <functional>
#include <memory>

#include "link/LinkState.h"
#include "platform/text.h"
#include "service/framework/EventLogWriter.h"
#include "settings/PPPDevice.h"

// A command started by TCommandLauncher::LaunchAwaitable.
class TLaunchedCommand {
 public:
  virtual ~TLaunchedCommand() = default;
  // Waits up to ATimeoutMs for the command to end; true once it has ended.
  virtual bool WaitFor(int32_t ATimeoutMs) = 0;
  // The command's exit code once it has ended; false before, or when unknown.
  virtual bool GetExitCode(uint32_t& ACode) = 0;
};

// Starts the command interpreter with a parameter string, hidden; failures go
// unnoticed by design.
class TCommandLauncher {
 public:
  virtual ~TCommandLauncher() = default;
  // Not waited for.
  virtual void Launch(const String& AParameters) = 0;
  // The same start, handing back the command to wait for; null when nothing
  // was started.
  virtual std::unique_ptr<TLaunchedCommand> LaunchAwaitable(const String& AParameters) = 0;
};

// One register's link; destroying it stops the link.
class TLinkWorker {
 public:
  virtual ~TLinkWorker() = default;
  virtual void Start(const TPPPDevice& ADevice) = 0;
  // Stops the link, calling AProgress now and then while it waits. False when
  // the library did not return within the stop limit: the link is abandoned
  // and the worker must never be destroyed, as its thread still uses it.
  virtual bool Stop(const std::function<void()>& AProgress) = 0;
  // The register the worker was started for.
  virtual int32_t ComNumber() const = 0;
  // Set before Start: told on the link's thread once its link has been down
  // for a while (ADown, with the cause) and once it runs again after that.
  virtual void SetOutageHandler(std::function<void(bool ADown, const String& ACause)> AHandler) = 0;
  // Set before Start: told on the link's thread when its state changes.
  virtual void SetStateHandler(TLinkStateHandler AHandler) = 0;
};

class TWorkerFactory {
 public:
  virtual ~TWorkerFactory() = default;
  virtual std::unique_ptr<TLinkWorker> CreateWorker() = 0;
};

// The executable's own path and folder creation for the log.
class TServiceFiles {
 public:
  virtual ~TServiceFiles() = default;
  virtual String ExecutableName() = 0;
  // Creates the folder with every missing parent; errors are ignored.
  virtual void ForceDirectories(const String& AFolder) = 0;
};
