#pragma once
// The service module: loads the settings, configures the log, and per
// register opens the firewall rules and runs one link worker.
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "service/ServiceHost.h"
#include "service/framework/ServiceModule.h"
#include "settings/PPPServiceSettings.h"

class Ttovrikservice : public TServiceModule {
 public:
  Ttovrikservice(TEventLogWriter& AEventLog, TCommandLauncher& ACommands, TWorkerFactory& AWorkers,
                 TServiceFiles& AFiles);
  ~Ttovrikservice() override;

  void ServiceCreate() override;
  void ServiceDestroy() override;
  void ServiceStart(bool& AStarted) override;
  void ServiceStop(bool& AStopped) override;
  void ServiceAfterInstall() override;
  void ServiceAfterUninstall() override;

  // Full path of tovriksvc.ini beside the executable.
  String GetConfigFileName();
  // The settings of the last load (null before ServiceCreate and after ServiceDestroy).
  const TPPPServiceSettings* Params() const { return FParams.get(); }
  size_t WorkerCount() const { return FServices.size(); }
  // How long a stop waits for its firewall deletes in all (tests shorten it).
  void SetFirewallWaitLimit(int32_t AMs) { FFirewallWaitMs = AMs; }

 private:
  // Reads the settings and configures the log; returns the read error, if
  // any, so that a start can fail on it while creation goes on without.
  std::exception_ptr LoadSettings();
  void AddFirewallRules(TPPPDevice ADevice);
  void DeleteFirewallRules(TPPPDevice ADevice);
  // Waits, within the limit, for the deletes DeleteFirewallRules started.
  void WaitForFirewallDeletes();
  // Stops and destroys the workers one by one in list order; a worker whose
  // link does not stop is reported and left alive.
  void ClearServices(bool AReportProgress);
  void AbandonWorker(std::unique_ptr<TLinkWorker> AWorker);
  // AName in the executable's folder.
  String FileBesideExecutable(const String& AName);

  TCommandLauncher& FCommands;
  TWorkerFactory& FWorkers;
  TServiceFiles& FFiles;
  std::unique_ptr<TPPPServiceSettings> FParams;
  std::vector<std::unique_ptr<TLinkWorker>> FServices;
  // The deletes of the stop under way: a start right after must not have its
  // new rules removed by a delete that finishes late.
  std::vector<std::unique_ptr<TLaunchedCommand>> FPendingDeletes;
  int32_t FFirewallWaitMs = 15000;
};
