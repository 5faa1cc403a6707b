#include "service/FirewallKeeper.h"

#include <algorithm>
#include <chrono>

#include "diagnostics/LogFile.h"
#include "link/LinkPauses.h"
#include "link/OutageWatch.h"
#include "link/RetryBackoff.h"
#include "platform/clock.h"
#include "platform/thread_launch.h"

namespace {
// How often the keeper looks whether a command has ended.
constexpr int32_t kPollMs = 200;
constexpr int32_t kIdleRoundMs = 10000;
// How often a caller waiting for deletes looks, and raises its checkpoint.
constexpr int64_t kWaitPollMs = 50;
constexpr int64_t kProgressMs = 1000;
// A loaded system may refuse a new process for a moment: a delete never
// started leaves its rule open until the next start, so it goes again.
constexpr int kDeleteLaunchAttempts = 3;
constexpr int64_t kDeleteRelaunchPauseMs = 500;

String DeleteCommand(const String& ARule) { return u"/C netsh advfirewall firewall delete rule name=" + ARule; }
}  // namespace

struct TFirewallKeeper::TRuleAdd {
  String Rule;
  bool Inbound = true;
  std::unique_ptr<TLaunchedCommand> Command;
  bool Running = false;   // launched and not yet seen to end
  bool Deferred = false;  // waits for a delete of the same name to end
  bool Ok = false;
  String Error;
};

struct TFirewallKeeper::TEntry {
  TEntry(int32_t AComNumber, int32_t ATCPPort, const TLinkPauses& APauses)
      : ComNumber(AComNumber),
        TCPPort(ATCPPort),
        Backoff(APauses.RetryFirstMs, APauses.RetryMaxMs),
        Outage(APauses.OutageReportMs) {}
  int32_t ComNumber;
  int32_t TCPPort;
  TRuleAdd Adds[2];
  TRetryBackoff Backoff;
  TOutageWatch Outage;
  TRulesListener Listener;
  TRulesPhase Phase = TRulesPhase::Adding;  // as last told
  String Error;
  bool Settled = false;    // every add of the last try has ended and been judged
  int64_t NextTryMs = -1;  // Settled with a failure: when the failed adds go again
  int64_t FailingSinceMs = -1;
};

struct TFirewallKeeper::TDelete {
  String Rule;
  std::unique_ptr<TLaunchedCommand> Add;  // an add of the rule still running: awaited first
  std::unique_ptr<TLaunchedCommand> Command;
  int Attempts = 0;
  int64_t NextLaunchMs = 0;
};

TFirewallKeeper::TFirewallKeeper(TCommandLauncher& ACommands, TFirewallRuleRecord& ARules,
                                 std::function<bool()> AFirewallDisabled, TServiceLiveness* ALiveness)
    : FCommands(ACommands), FRules(ARules), FFirewallDisabled(std::move(AFirewallDisabled)), FLiveness(ALiveness) {
  FThread = LaunchThread([this] { Loop(); });
}

TFirewallKeeper::~TFirewallKeeper() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FEnding = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TFirewallKeeper::Add(int32_t AComNumber, int32_t ATCPPort, TRulesListener AListener) {
  std::lock_guard<std::mutex> lock(FLock);
  FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                [AComNumber](const auto& AE) { return AE->ComNumber == AComNumber; }),
                 FEntries.end());
  auto entry = std::make_unique<TEntry>(AComNumber, ATCPPort, GetLinkPauses());
  entry->Listener = std::move(AListener);
  for (int i = 0; i < 2; ++i) {
    TRuleAdd& add = entry->Adds[i];
    add.Inbound = i == 0;
    add.Rule = FirewallRuleName(ATCPPort, add.Inbound);
    // Recorded before the launch, so that no crash can lose a rule.
    FRules.Remember(add.Rule);
    // The add's own command deletes the rule first: a delete not yet
    // launched is not needed any more; one running is let end first.
    bool deleteRunning = false;
    for (auto it = FDeletes.begin(); it != FDeletes.end();) {
      if (it->Rule != add.Rule) {
        ++it;
      } else if (it->Command) {
        deleteRunning = true;
        ++it;
      } else {
        it = FDeletes.erase(it);
      }
    }
    if (deleteRunning)
      add.Deferred = true;
    else
      Launch(add, ATCPPort);
  }
  FEntries.push_back(std::move(entry));
  FWake.notify_all();
}

void TFirewallKeeper::Attach(int32_t AComNumber, TRulesListener AListener) {
  std::lock_guard<std::mutex> lock(FLock);
  for (auto& entry : FEntries) {
    if (entry->ComNumber != AComNumber) continue;
    entry->Listener = std::move(AListener);
    if (entry->Listener.OnRules) entry->Listener.OnRules(entry->Phase, entry->Error);
    String cause;
    if (entry->Outage.Reported(cause) && entry->Listener.OnOutage) entry->Listener.OnOutage(true, cause);
    return;
  }
}

bool TFirewallKeeper::Holds(int32_t AComNumber, int32_t ATCPPort) {
  std::lock_guard<std::mutex> lock(FLock);
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const auto& AE) { return AE->ComNumber == AComNumber && AE->TCPPort == ATCPPort; });
}

void TFirewallKeeper::Launch(TRuleAdd& AAdd, int32_t ATCPPort) {
  // netsh accepts a second rule of the same name, and a service that ended
  // without its stop left its rules behind: the add first deletes the rule of
  // that name, in the same command so that the delete is done before the add.
  const String dir = AAdd.Inbound ? u"IN" : u"OUT";
  AAdd.Ok = false;
  AAdd.Deferred = false;
  AAdd.Error.clear();
  try {
    AAdd.Command = FCommands.LaunchAwaitable(
        DeleteCommand(AAdd.Rule) + u" & netsh advfirewall firewall add rule name=" + AAdd.Rule +
        u" protocol=TCP localport=" + IntToString(ATCPPort) + u" action=allow dir=" + dir);
  } catch (...) {
    AAdd.Command.reset();
  }
  AAdd.Running = AAdd.Command != nullptr;
  if (!AAdd.Running) {
    AAdd.Error = AAdd.Rule + u": the command could not be started";
    GlobalLog().Debug(u"Firewall add of " + AAdd.Rule + u" could not be started");
  }
}

void TFirewallKeeper::Poll(TEntry& AEntry, int64_t ANowMs) {
  bool running = false;
  for (TRuleAdd& add : AEntry.Adds) {
    if (add.Deferred) {
      const bool deleting =
          std::any_of(FDeletes.begin(), FDeletes.end(), [&](const TDelete& AD) { return AD.Rule == add.Rule; });
      if (deleting) {
        running = true;
        continue;
      }
      Launch(add, AEntry.TCPPort);
    }
    if (!add.Running) continue;
    if (!add.Command->WaitFor(0)) {
      running = true;
      continue;
    }
    add.Running = false;
    uint32_t code = 0;
    if (!add.Command->GetExitCode(code))
      add.Error = add.Rule + u": exit code unknown";
    else if (code != 0)
      add.Error = add.Rule + u": exit code " + IntToString(static_cast<long long>(code));
    add.Ok = add.Error.empty();
    add.Command.reset();
  }
  if (!AEntry.Settled && !running) {
    AEntry.Settled = true;
    String error;
    for (const TRuleAdd& add : AEntry.Adds)
      if (!add.Ok) error += (error.empty() ? u"" : u"; ") + add.Error;
    AEntry.Error = error;
    if (error.empty()) {
      AEntry.NextTryMs = -1;
      AEntry.FailingSinceMs = -1;
      AEntry.Backoff.Reset();
      AEntry.Phase = TRulesPhase::InPlace;
      if (AEntry.Listener.OnRules) AEntry.Listener.OnRules(TRulesPhase::InPlace, String());
      if (AEntry.Outage.Up() && AEntry.Listener.OnOutage) AEntry.Listener.OnOutage(false, String());
    } else if (FFirewallDisabled && FFirewallDisabled()) {
      // Nothing filters the port, so the register is not down for it; a
      // firewall enabled later gets its rules within the cap.
      AEntry.FailingSinceMs = -1;
      AEntry.NextTryMs = ANowMs + AEntry.Backoff.Max();
      if (AEntry.Phase != TRulesPhase::FirewallDisabled)
        GlobalLog().Debug(u"Firewall add failed, " + error + u": the firewall service is disabled; next try in " +
                          IntToString((AEntry.Backoff.Max() + 999) / 1000) + u" s");
      AEntry.Phase = TRulesPhase::FirewallDisabled;
      if (AEntry.Listener.OnRules) AEntry.Listener.OnRules(TRulesPhase::FirewallDisabled, error);
      if (AEntry.Outage.Up() && AEntry.Listener.OnOutage) AEntry.Listener.OnOutage(false, String());
    } else {
      if (AEntry.FailingSinceMs < 0) AEntry.FailingSinceMs = ANowMs;
      const int32_t wait = AEntry.Backoff.Next();
      AEntry.NextTryMs = ANowMs + wait;
      GlobalLog().Debug(u"Firewall add failed, " + error + u"; next try in " + IntToString((wait + 999) / 1000) +
                        u" s");
      AEntry.Phase = TRulesPhase::Failed;
      if (AEntry.Listener.OnRules) AEntry.Listener.OnRules(TRulesPhase::Failed, error);
      AEntry.Outage.Down(u"правило брандмауэра не добавлено (" + error + u")", AEntry.FailingSinceMs);
    }
  }
  String cause;
  if (AEntry.Outage.DownDue(ANowMs, cause) && AEntry.Listener.OnOutage) AEntry.Listener.OnOutage(true, cause);
  if (AEntry.Settled && AEntry.NextTryMs >= 0 && ANowMs >= AEntry.NextTryMs) {
    AEntry.Settled = false;
    AEntry.NextTryMs = -1;
    for (TRuleAdd& add : AEntry.Adds)
      if (!add.Ok) Launch(add, AEntry.TCPPort);
  }
}

bool TFirewallKeeper::PollDeletes(int64_t ANowMs) {
  // All that can go are launched first, so that they run side by side.
  for (auto it = FDeletes.begin(); it != FDeletes.end();) {
    TDelete& d = *it;
    if (d.Add) {
      if (!d.Add->WaitFor(0)) {
        ++it;
        continue;
      }
      d.Add.reset();
    }
    if (d.Command || ANowMs < d.NextLaunchMs) {
      ++it;
      continue;
    }
    try {
      d.Command = FCommands.LaunchAwaitable(DeleteCommand(d.Rule));
    } catch (...) {
      // Counts as not started: tried again, and the rule stays remembered.
    }
    if (d.Command) {
      ++it;
    } else if (++d.Attempts < kDeleteLaunchAttempts) {
      d.NextLaunchMs = ANowMs + kDeleteRelaunchPauseMs;
      ++it;
    } else {
      GlobalLog().Debug(u"Firewall delete of " + d.Rule + u" could not be started");
      it = FDeletes.erase(it);
    }
  }
  for (auto it = FDeletes.begin(); it != FDeletes.end();) {
    TDelete& d = *it;
    if (!d.Command || !d.Command->WaitFor(0)) {
      ++it;
      continue;
    }
    // An ended delete is done with, whatever netsh said: one that found no
    // rule of its name fails too, and must not keep the name for ever. A
    // register that claimed the name again keeps it.
    const bool claimed = std::any_of(FEntries.begin(), FEntries.end(), [&](const auto& AE) {
      return AE->Adds[0].Rule == d.Rule || AE->Adds[1].Rule == d.Rule;
    });
    if (!claimed) FRules.Forget(d.Rule);
    it = FDeletes.erase(it);
  }
  return !FDeletes.empty();
}

void TFirewallKeeper::DeleteRules(std::vector<String> ARules, std::vector<std::unique_ptr<TLaunchedCommand>> AAdds,
                                  int32_t ALimitMs, const std::function<void()>& AProgress) {
  const int64_t start = platform::SteadyMilliseconds();
  const int64_t deadline = start + ALimitMs;
  int64_t nextProgress = start + kProgressMs;
  std::unique_lock<std::mutex> lock(FLock);
  for (size_t i = 0; i < ARules.size(); ++i) {
    const bool queued =
        std::any_of(FDeletes.begin(), FDeletes.end(), [&](const TDelete& AD) { return AD.Rule == ARules[i]; });
    if (queued) continue;
    TDelete d;
    d.Rule = ARules[i];
    if (i < AAdds.size()) d.Add = std::move(AAdds[i]);
    FDeletes.push_back(std::move(d));
  }
  FWake.notify_all();
  for (;;) {
    const int64_t now = platform::SteadyMilliseconds();
    PollDeletes(now);
    size_t left = 0;
    for (const TDelete& d : FDeletes)
      if (std::find(ARules.begin(), ARules.end(), d.Rule) != ARules.end()) ++left;
    if (left == 0) return;
    if (now >= deadline) {
      // The keeper's thread carries them on; their names stay remembered until then.
      GlobalLog().Debug(u"Firewall commands still running: " + IntToString(static_cast<long long>(left)));
      return;
    }
    lock.unlock();
    if (now >= nextProgress) {
      if (AProgress) AProgress();
      nextProgress = now + kProgressMs;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kWaitPollMs, deadline - now)));
    lock.lock();
  }
}

void TFirewallKeeper::Remove(int32_t AComNumber, const std::set<String>& AClaimed, int32_t ALimitMs,
                             const std::function<void()>& AProgress) {
  std::vector<String> rules;
  std::vector<std::unique_ptr<TLaunchedCommand>> adds;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
      if ((*it)->ComNumber != AComNumber) continue;
      for (TRuleAdd& add : (*it)->Adds) {
        if (AClaimed.count(add.Rule) != 0) continue;
        rules.push_back(add.Rule);
        adds.push_back(add.Running ? std::move(add.Command) : nullptr);
      }
      FEntries.erase(it);
      break;
    }
  }
  if (!rules.empty()) DeleteRules(std::move(rules), std::move(adds), ALimitMs, AProgress);
}

void TFirewallKeeper::DeleteUnclaimed(const std::set<String>& AClaimed, int32_t ALimitMs,
                                      const std::function<void()>& AProgress) {
  std::vector<String> unclaimed;
  {
    std::lock_guard<std::mutex> lock(FLock);
    std::set<String> claimed = AClaimed;
    for (const auto& entry : FEntries)
      for (const TRuleAdd& add : entry->Adds) claimed.insert(add.Rule);
    for (const String& rule : FRules.Rules())
      if (claimed.count(rule) == 0) unclaimed.push_back(rule);
  }
  if (!unclaimed.empty()) DeleteRules(std::move(unclaimed), {}, ALimitMs, AProgress);
}

bool TFirewallKeeper::DeleteAll(int32_t ALimitMs, const std::function<void()>& AProgress) {
  std::vector<String> rules;
  std::vector<std::unique_ptr<TLaunchedCommand>> adds;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // The registers' rules in their order, then whatever else is remembered
    // or still being deleted, such as a rule whose delete did not end in time.
    for (auto& entry : FEntries)
      for (TRuleAdd& add : entry->Adds) {
        rules.push_back(add.Rule);
        adds.push_back(add.Running ? std::move(add.Command) : nullptr);
      }
    FEntries.clear();
    const auto add = [&rules](const String& ARule) {
      if (std::find(rules.begin(), rules.end(), ARule) == rules.end()) rules.push_back(ARule);
    };
    for (const String& rule : FRules.Rules()) add(rule);
    for (const TDelete& d : FDeletes) add(d.Rule);
  }
  try {
    DeleteRules(std::move(rules), std::move(adds), ALimitMs, AProgress);
  } catch (...) {
    // Whatever goes wrong here, the rules stay remembered for a later try.
  }
  std::lock_guard<std::mutex> lock(FLock);
  return FRules.Rules().empty();
}

void TFirewallKeeper::PausesChanged() {
  const int32_t cap = GetLinkPauses().RetryMaxMs;
  const int64_t now = platform::SteadyMilliseconds();
  std::lock_guard<std::mutex> lock(FLock);
  for (auto& entry : FEntries) {
    entry->Backoff.SetMax(cap);
    if (entry->NextTryMs > now + cap) entry->NextTryMs = now + cap;
  }
  FWake.notify_all();
}

void TFirewallKeeper::Loop() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FEnding) {
    const int64_t now = platform::SteadyMilliseconds();
    if (FLiveness) FLiveness->KeeperBeat(now);
    bool pending = PollDeletes(now);
    for (auto& entry : FEntries) {
      Poll(*entry, now);
      pending = pending || !entry->Settled || entry->NextTryMs >= 0;
    }
    // Idle, it still goes round now and then: the state's freshness counts on it.
    // A new add or delete wakes it at once.
    FWake.wait_for(lock, std::chrono::milliseconds(pending ? kPollMs : kIdleRoundMs));
  }
}
