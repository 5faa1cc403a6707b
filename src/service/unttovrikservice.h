#pragma once
// The service module: loads the settings, configures the log, and applies
// the settings' registers to what runs: a start applies them to nothing, a
// reload applies them again, a stop applies none (ServiceApply.cpp). Each
// register is a TRegisterRun; the firewall rules are the keeper's.
#include <cstdint>
#include <exception>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "service/FirewallKeeper.h"
#include "service/FirewallRuleRecord.h"
#include "service/RegisterRun.h"
#include "service/ServiceLiveness.h"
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
  // Any thread: a stop is on its way; a reload under way is cut short for it.
  void ServiceStopRequested() override { FStopAsked = true; }
  // Reads the settings file again and applies it to what runs: the registers
  // running as the file wants them keep their link.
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
  // The registers held: running, or whose start failed.
  size_t WorkerCount() const { return FRegisters.size(); }
  // How long a stop waits for the firewall commands in all (tests shorten it).
  void SetFirewallWaitLimit(int32_t AMs) { FFirewallWaitMs = AMs; }
  // What the state's freshness vouches for (tests make it stuck).
  TServiceLiveness& Liveness() { return FLiveness; }
  // Whether the firewall service is disabled (tests answer for the system).
  void SetFirewallDisabledProbe(std::function<bool()> AProbe) { FFirewallDisabled = std::move(AProbe); }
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
  // The retries' cap and the error window from the settings.
  void ApplyLinkPauses();
  TFirewallKeeper& Keeper();
  // The one path of a start, a reload and a stop: the registers of AWanted
  // (the settings last read, or null for none) applied to what runs. Those
  // running as wanted are left alone; the others stop together, within one
  // limit, and the wanted start in the file's order. AWhy says why a register
  // stops when it is not wanted (a stop, or its section gone). Returns what
  // was done; a register that could not start is in its Failed.
  TApplyOutcome ApplyRegisters(const TPPPServiceSettings* AWanted, TRegisterRun::TEnd AWhy,
                               const std::function<String(int32_t)>& ASkipNote);
  // ApplyRegisters' second half: the wanted registers in the file's order,
  // those of AKept moved back into the list, the others made and started.
  void StartWanted(const std::vector<TPPPDevice>& AWanted, bool ARulesBefore, bool ARulesAfter, TRegisterRun::TEnd AWhy,
                   std::vector<std::unique_ptr<TRegisterRun>>& AKept, const std::set<int32_t>& ARestarted,
                   TApplyOutcome& AOutcome);
  // Stops the registers' links at once and ends each register as AWhy says.
  void StopRegisters(std::vector<std::unique_ptr<TRegisterRun>> ARuns, const std::vector<TRegisterRun::TEnd>& AWhy);
  void AbandonWorker(std::unique_ptr<TLinkWorker> AWorker);
  // Every remembered rule deleted, awaited; true when none is left remembered.
  bool DeleteRememberedRulesForUninstall();
  TEventTeller EventTeller();

  TCommandLauncher& FCommands;
  TWorkerFactory& FWorkers;
  TServiceFiles& FFiles;
  std::unique_ptr<TPPPServiceSettings> FParams;
  // In the file's order; the service thread's only.
  std::vector<std::unique_ptr<TRegisterRun>> FRegisters;
  bool FRulesWanted = false;  // AddFirewallRule as last applied
  TFirewallRuleRecord FRules;
  int32_t FFirewallWaitMs = 15000;
  TStateSink& FStateSink;
  int32_t FStateMinGapMs = 1000;
  int32_t FStateHeartbeatMs = 60000;
  // While the service runs; the registers tell it, and end before it goes.
  std::unique_ptr<TStatePublisher> FState;
  std::unique_ptr<TFirewallKeeper> FKeeper;
  std::function<bool()> FFirewallDisabled;
  TServiceLiveness FLiveness;
  std::atomic<bool> FStopAsked{false};
};
