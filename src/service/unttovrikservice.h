#pragma once
// The service module: loads the settings, configures the log, and per
// register opens the firewall rules and runs one link worker.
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
  void ServiceStart(bool& Started) override;
  void ServiceStop(bool& Stopped) override;
  void ServiceAfterInstall() override;
  void ServiceAfterUninstall() override;

  // Full path of tovriksvc.ini beside the executable.
  String GetConfigFileName();
  // The settings of the last load (null before ServiceCreate and after ServiceDestroy).
  const TPPPServiceSettings* Params() const { return FParams.get(); }
  size_t WorkerCount() const { return FServices.size(); }

 private:
  // Reads the settings and configures the log; returns the read error, if
  // any, so that a start can fail on it while creation goes on without.
  std::exception_ptr LoadSettings();
  void AddFirewallRules(TPPPDevice ADevice);
  void DeleteFirewallRules(TPPPDevice ADevice);
  // Destroys the workers one by one in list order.
  void ClearServices(bool AReportProgress);
  String ExecutableFolder();

  TCommandLauncher& FCommands;
  TWorkerFactory& FWorkers;
  TServiceFiles& FFiles;
  std::unique_ptr<TPPPServiceSettings> FParams;
  std::vector<std::unique_ptr<TLinkWorker>> FServices;
};
