#pragma once
// The service framework's module base: the identity of the service and the
// events the framework raises. A service derives from it and reacts to create,
// start, stop and destroy; the framework owns the Windows protocol.
#include <cstdint>
#include <functional>

#include "platform/service_recovery.h"
#include "platform/text.h"
#include "service/framework/EventLogWriter.h"

class TServiceModule {
 public:
  TServiceModule(String AName, String ADisplayName, TEventLogWriter& AEventLog)
      : FName(std::move(AName)), FDisplayName(std::move(ADisplayName)), FEventLog(AEventLog) {}
  virtual ~TServiceModule() = default;
  TServiceModule(const TServiceModule&) = delete;
  TServiceModule& operator=(const TServiceModule&) = delete;

  const String& Name() const { return FName; }
  const String& DisplayName() const { return FDisplayName; }
  // Set on the service at installation; none unless the service says.
  const platform::TServiceRecovery& Recovery() const { return FRecovery; }
  void SetRecovery(platform::TServiceRecovery ARecovery) { FRecovery = std::move(ARecovery); }

  // Events; AStarted and AStopped come in as true.
  virtual void ServiceCreate() {}
  virtual void ServiceDestroy() {}
  virtual void ServiceStart(bool& AStarted) {}
  virtual void ServiceStop(bool& AStopped) {}
  // The parameters-changed control, while the service runs or is paused.
  virtual void ServiceParamChange() {}
  // Called on the control dispatcher's thread as soon as a stop arrives,
  // before the service thread gets to it: a long handler under way may cut
  // itself short. Must return at once.
  virtual void ServiceStopRequested() {}
  virtual void ServiceAfterInstall() {}
  virtual void ServiceAfterUninstall() {}
  // Why /uninstall must not remove this service; empty when it may.
  virtual String UninstallRefusal() { return String(); }
  // Runs at /uninstall once it is not refused, before the service is stopped
  // and deleted.
  virtual void ServiceBeforeUninstall() {}
  // /removerules: removes the firewall rules the service opened and still
  // remembers; false when some are left.
  virtual bool ServiceRemoveRules() { return true; }

  // One event-log entry under the service's source.
  void LogMessage(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) {
    FEventLog.WriteEvent(AMessage, AEventType, ACategory, AEventID);
  }

  // A long start or stop calls this between steps so that the framework can
  // raise the checkpoint of the pending state it reports.
  void ReportProgress() {
    if (FProgress) FProgress();
  }
  void SetProgressHandler(std::function<void()> AHandler) { FProgress = std::move(AHandler); }

 private:
  String FName;
  String FDisplayName;
  platform::TServiceRecovery FRecovery;
  TEventLogWriter& FEventLog;
  std::function<void()> FProgress;
};
