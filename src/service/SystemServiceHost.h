#pragma once
// The real surroundings of the service module in a service run: the Windows
// event log, the command interpreter, the network-library link workers and
// the executable's own files.
#include "platform/event_log.h"
#include "service/ServiceHost.h"

class TServiceEventLog : public TEventLogWriter {
 public:
  explicit TServiceEventLog(const String& ASourceName) : FSource(ASourceName) {}
  void WriteEvent(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) override;

 private:
  platform::TEventSource FSource;
};

class TShellCommandLauncher : public TCommandLauncher {
 public:
  void Launch(const String& AParameters) override;
  std::unique_ptr<TLaunchedCommand> LaunchAwaitable(const String& AParameters) override;
};

class TLinkWorkerFactory : public TWorkerFactory {
 public:
  std::unique_ptr<TLinkWorker> CreateWorker() override;
};

class TSystemServiceFiles : public TServiceFiles {
 public:
  String ExecutableName() override;
  void ForceDirectories(const String& AFolder) override;
};
