#include "service/FirewallKeeper.h"

#include <algorithm>

#include "diagnostics/LogFile.h"
#include "link/LinkPauses.h"
#include "link/OutageWatch.h"
#include "link/RetryBackoff.h"
#include "platform/clock.h"
#include "platform/thread_launch.h"

namespace {
// How often the keeper looks whether an add has ended.
constexpr int32_t kPollMs = 200;
// How often a stop that waits for the adds raises its checkpoint.
constexpr int64_t kProgressMs = 1000;
}  // namespace

struct TFirewallKeeper::TRuleAdd {
  String Rule;
  bool Inbound = true;
  std::unique_ptr<TLaunchedCommand> Command;
  bool Running = false;  // launched and not yet seen to end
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
  bool Settled = false;    // every add of the last try has ended and been judged
  int64_t NextTryMs = -1;  // Settled with a failure: when the failed adds go again
  int64_t FailingSinceMs = -1;
};

TFirewallKeeper::TFirewallKeeper(TCommandLauncher& ACommands, TFirewallRuleRecord& ARules, TRulesHandler AOnRules,
                                 TOutageHandler AOnOutage)
    : FCommands(ACommands), FRules(ARules), FOnRules(std::move(AOnRules)), FOnOutage(std::move(AOnOutage)) {
  FThread = LaunchThread([this] { Loop(); });
}

TFirewallKeeper::~TFirewallKeeper() { Stop(0, nullptr); }

void TFirewallKeeper::Add(int32_t AComNumber, int32_t ATCPPort) {
  std::lock_guard<std::mutex> lock(FLock);
  if (FStopping) return;
  auto entry = std::make_unique<TEntry>(AComNumber, ATCPPort, GetLinkPauses());
  for (int i = 0; i < 2; ++i) {
    TRuleAdd& add = entry->Adds[i];
    add.Inbound = i == 0;
    add.Rule = FirewallRuleName(ATCPPort, add.Inbound);
    // Recorded before the launch, so that no crash can lose a rule.
    FRules.Remember(add.Rule);
    Launch(add, ATCPPort);
  }
  FEntries.push_back(std::move(entry));
  FWake.notify_all();
}

void TFirewallKeeper::Launch(TRuleAdd& AAdd, int32_t ATCPPort) {
  // netsh accepts a second rule of the same name, and a service that ended
  // without its stop left its rules behind: the add first deletes the rule of
  // that name, in the same command so that the delete is done before the add.
  const String dir = AAdd.Inbound ? u"IN" : u"OUT";
  AAdd.Ok = false;
  AAdd.Error.clear();
  try {
    AAdd.Command =
        FCommands.LaunchAwaitable(u"/C netsh advfirewall firewall delete rule name=" + AAdd.Rule +
                                  u" & netsh advfirewall firewall add rule name=" + AAdd.Rule +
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
    if (error.empty()) {
      AEntry.NextTryMs = -1;
      AEntry.FailingSinceMs = -1;
      AEntry.Backoff.Reset();
      FOnRules(AEntry.ComNumber, TRulesPhase::InPlace, String());
      if (AEntry.Outage.Up()) FOnOutage(AEntry.ComNumber, false, String());
    } else {
      if (AEntry.FailingSinceMs < 0) AEntry.FailingSinceMs = ANowMs;
      const int32_t wait = AEntry.Backoff.Next();
      AEntry.NextTryMs = ANowMs + wait;
      GlobalLog().Debug(u"Firewall add failed, " + error + u"; next try in " + IntToString((wait + 999) / 1000) +
                        u" s");
      FOnRules(AEntry.ComNumber, TRulesPhase::Failed, error);
      AEntry.Outage.Down(u"правило брандмауэра не добавлено (" + error + u")", AEntry.FailingSinceMs);
    }
  }
  String cause;
  if (AEntry.Outage.DownDue(ANowMs, cause)) FOnOutage(AEntry.ComNumber, true, cause);
  if (AEntry.Settled && AEntry.NextTryMs >= 0 && ANowMs >= AEntry.NextTryMs) {
    AEntry.Settled = false;
    AEntry.NextTryMs = -1;
    for (TRuleAdd& add : AEntry.Adds)
      if (!add.Ok) Launch(add, AEntry.TCPPort);
  }
}

void TFirewallKeeper::Loop() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FStopping) {
    const int64_t now = platform::SteadyMilliseconds();
    bool pending = false;
    for (auto& entry : FEntries) {
      Poll(*entry, now);
      pending = pending || !entry->Settled || entry->NextTryMs >= 0;
    }
    if (pending)
      FWake.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return FStopping; });
    else
      FWake.wait(lock);
  }
}

void TFirewallKeeper::Remove(int32_t AComNumber, int32_t ALimitMs, const std::function<void()>& AProgress) {
  std::vector<std::unique_ptr<TEntry>> removed;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (auto it = FEntries.begin(); it != FEntries.end();)
      if ((*it)->ComNumber == AComNumber) {
        removed.push_back(std::move(*it));
        it = FEntries.erase(it);
      } else {
        ++it;
      }
  }
  WaitForAdds(removed, ALimitMs, AProgress);
}

void TFirewallKeeper::Stop(int32_t ALimitMs, const std::function<void()>& AProgress) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
  // The keeper's thread has ended: the entries are this thread's now.
  WaitForAdds(FEntries, ALimitMs, AProgress);
  FEntries.clear();
}

void TFirewallKeeper::WaitForAdds(std::vector<std::unique_ptr<TEntry>>& AEntries, int32_t ALimitMs,
                                  const std::function<void()>& AProgress) {
  const int64_t deadline = platform::SteadyMilliseconds() + ALimitMs;
  size_t left = 0;
  for (auto& entry : AEntries)
    for (TRuleAdd& add : entry->Adds) {
      while (add.Running) {
        const int64_t remaining = deadline - platform::SteadyMilliseconds();
        if (remaining <= 0) break;
        if (add.Command->WaitFor(static_cast<int32_t>(std::min(remaining, kProgressMs)))) {
          add.Running = false;
          uint32_t code = 0;
          if (add.Command->GetExitCode(code) && code != 0)
            GlobalLog().Debug(u"Firewall add of " + add.Rule + u" ended with exit code " +
                              IntToString(static_cast<long long>(code)));
        } else if (AProgress) {
          AProgress();
        }
      }
      if (add.Running) ++left;
    }
  if (left > 0) GlobalLog().Debug(u"Firewall commands still running: " + IntToString(static_cast<long long>(left)));
}
