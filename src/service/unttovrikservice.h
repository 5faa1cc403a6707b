#pragma once
// The service module: loads the settings, configures the log, and per
// register opens the firewall rules and runs one link worker.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "service/FirewallKeeper.h"
#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"
#include "service/StatePublisher.h"
#include "service/framework/ServiceModule.h"
#include "settings/PPPServiceSettings.h"

class Ttovrikservice : public TServiceModule {
 public:
  // ARuleStore keeps the firewall rules added and not yet seen deleted;
  // AStateSink takes the register states the running service publishes.
  Ttovrikservice(TEventLogWriter& AEventLog, TCommandLauncher& ACommands, TWorkerFactory& AWorkers,
                 TServiceFiles& AFiles, TRuleListStore& ARuleStore = MachineRuleStore(),
                 TStateSink& AStateSink = FileStateSink());
  ~Ttovrikservice() override;

  void ServiceCreate() override;
  void ServiceDestroy() override;
  void ServiceStart(bool& AStarted) override;
  void ServiceStop(bool& AStopped) override;
  // Reads the settings file again and applies it register by register: the
  // registers whose record is the same keep their link (ServiceReload.cpp).
  void ServiceParamChange() override;
  void ServiceAfterInstall() override;
  void ServiceAfterUninstall() override;
  // A service the installer package put on the computer is removed with it.
  String UninstallRefusal() override;
  // The rules it remembers go before the service, whose key holds the record.
  void ServiceBeforeUninstall() override;
  bool ServiceRemoveRules() override;

  // Full path of tovriksvc.ini beside the executable.
  String GetConfigFileName();
  // Full path of the state file beside the executable.
  String GetStateFileName();
  // The settings of the last load (null before ServiceCreate and after ServiceDestroy).
  const TPPPServiceSettings* Params() const { return FParams.get(); }
  size_t WorkerCount() const { return FServices.size(); }
  // How long a stop waits for the start's firewall adds in all, and again for
  // its deletes (tests shorten it).
  void SetFirewallWaitLimit(int32_t AMs) { FFirewallWaitMs = AMs; }
  // How often the state file may be written, and must be (tests shorten them).
  void SetStateWriteGaps(int32_t AMinGapMs, int32_t AHeartbeatMs) {
    FStateMinGapMs = AMinGapMs;
    FStateHeartbeatMs = AHeartbeatMs;
  }

 private:
  // Reads the settings and configures the log; returns the read error, if
  // any, so that a start can fail on it while creation goes on without.
  std::exception_ptr LoadSettings();
  // Points the log where the settings say, with their limits.
  void ConfigureLog();
  // The firewall keeper, telling the state file and the event log.
  void StartFirewallKeeper();
  // A worker for the register, told to the state file, started.
  void StartWorker(const TPPPDevice& ADevice);
  // Stops the worker (bounded), told to the state file; a worker that does
  // not stop is reported and left alive.
  void StopWorker(std::unique_ptr<TLinkWorker> AWorker);
  void DeleteFirewallRules(const std::vector<String>& ARuleNames);
  struct TFirewallCommand;
  // Which of ACommands ended within the limit, raising the checkpoint meanwhile.
  std::vector<bool> WaitForCommands(const std::vector<TFirewallCommand>& ACommands);
  // The retries' cap and the error window from the settings.
  void ApplyLinkPauses();
  // Ends the firewall adds' retries and waits, within the limit, for those still running.
  void StopFirewallAdds();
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
  // A register's outage or its end, to the event log; called on its link's
  // thread (ARules false) or the firewall keeper's (ARules true). A register
  // is down while either is, and each outage is told once each way.
  void TellOutage(int32_t AComNumber, bool ARules, bool ADown, const String& ACause);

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
  TFirewallRuleRecord FRules;
  int32_t FFirewallWaitMs = 15000;
  TStateSink& FStateSink;
  int32_t FStateMinGapMs = 1000;
  int32_t FStateHeartbeatMs = 60000;
  // While the service runs; the keeper's handlers write to the publisher,
  // so the keeper goes first.
  std::unique_ptr<TStatePublisher> FState;
  std::unique_ptr<TFirewallKeeper> FKeeper;
  struct TRegisterOutage {
    bool LinkDown = false;
    bool RulesDown = false;
    bool Told = false;
  };
  std::mutex FOutageLock;  // guards FOutages: link threads and the keeper's tell outages
  std::map<int32_t, TRegisterOutage> FOutages;
};
