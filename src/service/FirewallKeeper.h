#pragma once
// The one owner of the service's firewall rules: each register's two adds,
// awaited on a thread of the keeper's own (their exit code) and tried again
// with the links' back-off until they succeed; the deletes; the names
// remembered (so that no crash loses a rule); and every wait on netsh. A
// firewall that comes up after the service, at boot, so gets its rules within
// the back-off's cap.
//
// A rule is forgotten only once a delete of it has ended after its last add
// ended: a delete that could finish before a slow add would leave the port
// open and its name forgotten. A delete that cannot wait (the caller's limit)
// is left to the keeper's thread, which launches it when the add has ended.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"
#include "service/ServiceLiveness.h"
#include "settings/LinkStateRecord.h"

// What the keeper tells of one register's rules, on its thread (or the
// caller's, for an add that could not be started), under its lock: the phase
// (with the error when Failed); and once a failure has lasted the outage time
// (ADown, the cause), and when the rules are in place after that.
struct TRulesListener {
  std::function<void(TRulesPhase APhase, const String& AError)> OnRules;
  std::function<void(bool ADown, const String& ACause)> OnOutage;
};

class TFirewallKeeper {
 public:
  // AFirewallDisabled tells, after a failed add, whether the firewall service
  // is disabled (not merely late): no rule is needed then, and the adds are
  // tried again only at the back-off's cap.
  TFirewallKeeper(TCommandLauncher& ACommands, TFirewallRuleRecord& ARules,
                  std::function<bool()> AFirewallDisabled = nullptr, TServiceLiveness* ALiveness = nullptr);
  // Ends the thread without waiting for the commands still running; their
  // rules stay remembered for the next start.
  ~TFirewallKeeper();
  TFirewallKeeper(const TFirewallKeeper&) = delete;
  TFirewallKeeper& operator=(const TFirewallKeeper&) = delete;

  // Records the register's rules and launches their adds now, in the
  // caller's order; each add first deletes a rule of the same name.
  void Add(int32_t AComNumber, int32_t ATCPPort, TRulesListener AListener);
  // The register's rules are told to AListener from now on, starting with
  // where they stand: a register restarted on the same port keeps its rules.
  void Attach(int32_t AComNumber, TRulesListener AListener);
  // The keeper holds the register's rules for that port.
  bool Holds(int32_t AComNumber, int32_t ATCPPort);
  // The register's rules go: no retry from now on; each is deleted once its
  // add has ended, waited for up to ALimitMs here and by the keeper's thread
  // after that. A rule named in AClaimed (its port taken over by another
  // register about to be added) is left for that register's add.
  void Remove(int32_t AComNumber, const std::set<String>& AClaimed, int32_t ALimitMs,
              const std::function<void()>& AProgress);
  // The remembered rules no register of the keeper claims (a register gone,
  // or its port moved, since they were added), deleted the same way.
  // AClaimed: names the caller is about to add, which need no delete.
  void DeleteUnclaimed(const std::set<String>& AClaimed, int32_t ALimitMs, const std::function<void()>& AProgress);
  // Every rule goes: retries end, running adds are awaited and every
  // remembered rule deleted, all within ALimitMs, calling AProgress about
  // once a second. True when no rule is left remembered.
  bool DeleteAll(int32_t ALimitMs, const std::function<void()>& AProgress);
  // The retries' cap was read again: the waits of the failed adds follow it.
  void PausesChanged();

 private:
  struct TRuleAdd;
  struct TEntry;
  struct TDelete;
  void Launch(TRuleAdd& AAdd, int32_t ATCPPort);  // under FLock
  void Poll(TEntry& AEntry, int64_t ANowMs);      // under FLock
  // Launches the deletes whose adds have ended and judges those that ended;
  // true while some are left.
  bool PollDeletes(int64_t ANowMs);  // under FLock
  // Queues the deletes of ARules (an add of theirs still running is taken
  // along) and works them off within ALimitMs.
  void DeleteRules(std::vector<String> ARules, std::vector<std::unique_ptr<TLaunchedCommand>> AAdds, int32_t ALimitMs,
                   const std::function<void()>& AProgress);
  void Loop();

  TCommandLauncher& FCommands;
  TFirewallRuleRecord& FRules;
  std::function<bool()> FFirewallDisabled;
  TServiceLiveness* FLiveness;  // told at each round of the thread; may be null
  std::mutex FLock;             // guards the fields below; the listeners are called under it
  std::condition_variable FWake;
  std::vector<std::unique_ptr<TEntry>> FEntries;
  std::vector<TDelete> FDeletes;
  bool FEnding = false;
  std::thread FThread;
};
