#pragma once
// The service module: loads the settings, configures the log, and per
// register opens the firewall rules and runs one link worker.
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"
#include "service/framework/ServiceModule.h"
#include "settings/PPPServiceSettings.h"

class Ttovrikservice : public TServiceModule {
 public:
  // ARuleStore keeps the firewall rules added and not yet seen deleted.
  Ttovrikservice(TEventLogWriter& AEventLog, TCommandLauncher& ACommands, TWorkerFactory& AWorkers,
                 TServiceFiles& AFiles, TRuleListStore& ARuleStore = MachineRuleStore());
  ~Ttovrikservice() override;

  void ServiceCreate() override;
  void ServiceDestroy() override;
  void ServiceStart(bool& AStarted) override;
  void ServiceStop(bool& AStopped) override;
  void ServiceAfterInstall() override;
  void ServiceAfterUninstall() override;
  // A service the installer package put on the computer is removed with it.
  String UninstallRefusal() override;
  // The rules it remembers go before the service, whose key holds the record.
  void ServiceBeforeUninstall() override;
  bool ServiceRemoveRules() override;

  // Full path of tovriksvc.ini beside the executable.
  String GetConfigFileName();
  // The settings of the last load (null before ServiceCreate and after ServiceDestroy).
  const TPPPServiceSettings* Params() const { return FParams.get(); }
  size_t WorkerCount() const { return FServices.size(); }
  // How long a stop waits for the start's firewall adds in all, and again for
  // its deletes (tests shorten it).
  void SetFirewallWaitLimit(int32_t AMs) { FFirewallWaitMs = AMs; }

 private:
  // Reads the settings and configures the log; returns the read error, if
  // any, so that a start can fail on it while creation goes on without.
  std::exception_ptr LoadSettings();
  // Records each rule before its add is launched, so that no crash can lose it.
  void AddFirewallRules(TPPPDevice ADevice);
  void DeleteFirewallRules(const std::vector<String>& ARuleNames);
  struct TFirewallCommand;
  // Which of ACommands ended within the limit, raising the checkpoint meanwhile.
  std::vector<bool> WaitForCommands(const std::vector<TFirewallCommand>& ACommands);
  // Waits, within the limit, for the adds AddFirewallRules started.
  void WaitForFirewallAdds();
  // Waits, within the limit, for the deletes DeleteFirewallRules started, and
  // forgets the rules whose delete has ended.
  void WaitForFirewallDeletes();
  // The remembered rules that no register of the settings claims: a register
  // removed, or its port changed, since they were added.
  void DeleteUnclaimedRules();
  // Deletes every remembered rule, awaited; true when none is left remembered.
  bool DeleteRememberedRules();
  // Stops and destroys the workers one by one in list order; a worker whose
  // link does not stop is reported and left alive.
  void ClearServices(bool AReportProgress);
  void AbandonWorker(std::unique_ptr<TLinkWorker> AWorker);
  // A register's outage or its end, to the event log; called on its link's thread.
  void TellOutage(int32_t AComNumber, bool ADown, const String& ACause);
  // AName in the executable's folder.
  String FileBesideExecutable(const String& AName);

  TCommandLauncher& FCommands;
  TWorkerFactory& FWorkers;
  TServiceFiles& FFiles;
  std::unique_ptr<TPPPServiceSettings> FParams;
  std::vector<std::unique_ptr<TLinkWorker>> FServices;
  // The deletes of the stop under way: a start right after must not have its
  // new rules removed by a delete that finishes late.
  struct TFirewallCommand {
    String Rule;
    std::unique_ptr<TLaunchedCommand> Command;
  };
  std::vector<TFirewallCommand> FPendingDeletes;
  // The adds of the start: a delete launched while one still runs could end
  // before it and leave its rule open.
  std::vector<TFirewallCommand> FPendingAdds;
  TFirewallRuleRecord FRules;
  int32_t FFirewallWaitMs = 15000;
};
