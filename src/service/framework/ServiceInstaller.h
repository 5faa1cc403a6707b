#pragma once
// Installation and removal of the service through the service manager, and
// the message that tells the user how it went. The Windows calls sit behind
// TServiceManagerCalls, so the order of calls can be checked anywhere.
#include <cstdint>

#include "platform/service_recovery.h"
#include "platform/text.h"
#include "service/framework/ServiceModule.h"

// The service-manager calls of installation and removal. A handle of 0 means
// that the call failed; LastErrorMessage then tells why.
class TServiceManagerCalls {
 public:
  using THandle = uintptr_t;
  virtual ~TServiceManagerCalls() = default;
  // The local service manager, full access.
  virtual THandle OpenManager() = 0;
  // An own-process, automatically started LocalSystem service, full access.
  virtual THandle CreateOwnService(THandle AManager, const String& AName, const String& ADisplayName,
                                   const String& ABinaryPath) = 0;
  // What the service manager does when the service fails; false when refused.
  virtual bool SetRecovery(THandle AService, const platform::TServiceRecovery& ARecovery) = 0;
  virtual THandle OpenOwnService(THandle AManager, const String& AName) = 0;
  // Stops the service unless it is stopped already and returns once it has
  // stopped; false when the stop is refused or the service stops making progress.
  virtual bool StopOwnService(THandle AService) = 0;
  virtual bool DeleteOwnService(THandle AService) = 0;
  // True while the service is anything but stopped.
  virtual bool OwnServiceRuns(THandle AService) = 0;
  // Asks the service manager to start the service; does not wait for it to run.
  virtual bool StartOwnService(THandle AService) = 0;
  // Whether the call that failed just now failed because no such service is installed.
  virtual bool LastErrorIsNoService() = 0;
  // A mark, kept by the system across the removal of the service, that it ran
  // before an update stopped it; false when it cannot be written or cleared.
  virtual bool SetResumeMark(const String& AName, bool ASet) = 0;
  virtual bool HasResumeMark(const String& AName) = 0;
  virtual void CloseHandle(THandle AHandle) = 0;
  // The system's text for the error of the call that failed just now.
  virtual String LastErrorMessage() = 0;
};

// One message box with an OK button: an error box or an information box.
class TMessageDisplay {
 public:
  virtual ~TMessageDisplay() = default;
  virtual void Show(const String& AText, bool AError) = 0;
};

// Each returns the process exit code: 0 when everything worked. The message
// comes after every service-manager handle is closed; ASilent keeps the
// success message back, failures are always shown.
int InstallService(TServiceModule& AModule, TServiceManagerCalls& ACalls, TMessageDisplay& AMessages,
                   const String& AExecutable, bool ASilent);
int UninstallService(TServiceModule& AModule, TServiceManagerCalls& ACalls, TMessageDisplay& AMessages, bool ASilent);

// For the installer package, which must never wait on a message box: these
// show none, their exit code alone tells (0 when done). StopServiceForUpdate
// stops the service, if installed and not stopped, and returns once its process
// has ended, so its files can be replaced; with ARemember it records that the
// service ran, and never clears a record. ResumeServiceAfterUpdate starts the
// service only when there is a record, and clears the record only once the
// start has succeeded, so that an update that failed after the stop leaves the
// record to the retry.
int StopServiceForUpdate(TServiceModule& AModule, TServiceManagerCalls& ACalls, bool ARemember);
int ResumeServiceAfterUpdate(TServiceModule& AModule, TServiceManagerCalls& ACalls);
