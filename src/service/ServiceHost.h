#pragma once
// What the service module needs from the system around it. The service run
// passes the real ones; the tests pass recording fakes, so the whole module
// logic runs without a service manager, a shell or the network library.
#include <cstdint>
#include <memory>

#include "platform/text.h"
#include "service/framework/EventLogWriter.h"
#include "settings/PPPDevice.h"

// Starts the command interpreter with a parameter string, hidden, and does not
// wait for it; failures go unnoticed by design.
class TCommandLauncher {
 public:
  virtual ~TCommandLauncher() = default;
  virtual void Launch(const String& AParameters) = 0;
};

// One register's link; destroying it stops the link.
class TLinkWorker {
 public:
  virtual ~TLinkWorker() = default;
  virtual void Start(const TPPPDevice& ADevice) = 0;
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
