#pragma once
// Each register's two firewall rules, added and checked rather than assumed:
// the adds are awaited on a thread of the keeper's own (their exit code), and
// a failed add is tried again with the links' back-off until it succeeds or
// the keeper stops. A firewall that comes up after the service, at boot, so
// gets its rules within the back-off's cap.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"
#include "settings/LinkStateRecord.h"

class TFirewallKeeper {
 public:
  // Told on the keeper's thread (or Add's, for an add that could not be
  // started): a register's rules are in place or failed (with the error), and
  // once such a failure has lasted the outage time (ADown, the cause) and when
  // the rules are in place after that.
  using TRulesHandler = std::function<void(int32_t AComNumber, TRulesPhase APhase, const String& AError)>;
  using TOutageHandler = std::function<void(int32_t AComNumber, bool ADown, const String& ACause)>;

  TFirewallKeeper(TCommandLauncher& ACommands, TFirewallRuleRecord& ARules, TRulesHandler AOnRules,
                  TOutageHandler AOnOutage);
  // Stops without waiting for the adds still running.
  ~TFirewallKeeper();
  TFirewallKeeper(const TFirewallKeeper&) = delete;
  TFirewallKeeper& operator=(const TFirewallKeeper&) = delete;

  // Records the register's rules and launches their adds now, in the
  // caller's order; each add first deletes a rule of the same name.
  void Add(int32_t AComNumber, int32_t ATCPPort);
  // Forgets the register's adds: no retry of them from now on. Waits up to
  // ALimitMs for its adds still running, for the same reason as Stop.
  void Remove(int32_t AComNumber, int32_t ALimitMs, const std::function<void()>& AProgress);
  // Ends the retries, then waits up to ALimitMs for the adds still running,
  // calling AProgress about once a second: a delete launched while an add
  // runs could end before it and leave its rule open.
  void Stop(int32_t ALimitMs, const std::function<void()>& AProgress);

 private:
  struct TRuleAdd;
  struct TEntry;
  void Launch(TRuleAdd& AAdd, int32_t ATCPPort);  // under FLock
  void Poll(TEntry& AEntry, int64_t ANowMs);      // under FLock
  void Loop();
  // Waits for AEntries' adds still running, on a thread that owns them.
  static void WaitForAdds(std::vector<std::unique_ptr<TEntry>>& AEntries, int32_t ALimitMs,
                          const std::function<void()>& AProgress);

  TCommandLauncher& FCommands;
  TFirewallRuleRecord& FRules;
  TRulesHandler FOnRules;
  TOutageHandler FOnOutage;
  std::mutex FLock;  // guards the fields below; the handlers are called under it
  std::condition_variable FWake;
  std::vector<std::unique_ptr<TEntry>> FEntries;
  bool FStopping = false;
  std::thread FThread;
};
