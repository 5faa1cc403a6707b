// The one path of a start, a reload and a stop: a wanted set of registers
// applied to what runs, register by register, so that an added, removed or
// changed register does not drop the links of the others.
#include <algorithm>
#include <set>

#include "link/LinkPauses.h"

#include "diagnostics/LogFile.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "service/WorkerStops.h"
#include "service/unttovrikservice.h"
#include "settings/SettingsReadObserver.h"

namespace {

// Why a section of the file read again is skipped, for the log line of a
// register that stops because of it.
class TSkipNotes : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String&, const TPPPDevice&) override {}
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    FNotes.push_back({ASection, Why(ASkip)});
  }
  // The reason of a skipped section named COM + AComNumber, or empty.
  String For(int32_t AComNumber) const {
    const String name = u"COM" + IntToString(AComNumber);
    for (const auto& note : FNotes)
      if (note.first == name) return note.second;
    return String();
  }

 private:
  static String Why(const TSectionSkip& ASkip) {
    switch (ASkip.Reason) {
      case TSkipReason::NotRegisterSection:
        return u"not a register section";
      case TSkipReason::MissingKey:
        return u"no " + ASkip.Key;
      case TSkipReason::ComNumberUsed:
        return u"its COM number is [" + ASkip.OtherSection + u"]'s";
      case TSkipReason::TCPPortUsed:
        return u"its TCPPort is [" + ASkip.OtherSection + u"]'s";
      case TSkipReason::IPEqualsIPKKT:
        return u"its IP equals its IPKKT";
      default:
        return u"an address of it is [" + ASkip.OtherSection + u"]'s";
    }
  }

  std::vector<std::pair<String, String>> FNotes;
};

const TPPPDevice* FindWanted(const std::vector<TPPPDevice>& AWanted, int32_t AComNumber) {
  for (const TPPPDevice& d : AWanted)
    if (d.ComNumber == AComNumber) return &d;
  return nullptr;
}

String ComCounts(const TApplyOutcome& AOutcome, size_t AKept) {
  return IntToString(static_cast<long long>(AOutcome.Added.size())) + u" added, " +
         IntToString(static_cast<long long>(AOutcome.Changed.size())) + u" changed, " +
         IntToString(static_cast<long long>(AOutcome.Removed.size())) + u" removed, " +
         IntToString(static_cast<long long>(AKept)) + u" kept running";
}

}  // namespace

void Ttovrikservice::StopRegisters(std::vector<std::unique_ptr<TRegisterRun>> ARuns,
                                   const std::vector<TRegisterRun::TEnd>& AWhy) {
  if (ARuns.empty()) return;
  std::vector<std::unique_ptr<TLinkWorker>> workers;
  std::vector<TLinkWorker*> told;
  for (auto& run : ARuns) {
    workers.push_back(run->TakeWorker());
    if (workers.back()) told.push_back(workers.back().get());
  }
  const std::vector<bool> stopped = StopWorkersAtOnce(told, [this] { ReportProgress(); });
  size_t next = 0;
  for (size_t i = 0; i < ARuns.size(); ++i) {
    const bool givenUp = workers[i] && !stopped[next++];
    ARuns[i]->End(AWhy[i], givenUp);
    if (givenUp)
      AbandonWorker(std::move(workers[i]));
    else
      workers[i].reset();
  }
}

TApplyOutcome Ttovrikservice::ApplyRegisters(const TPPPServiceSettings* AWanted, TRegisterRun::TEnd AWhy,
                                             const std::function<String(int32_t)>& ASkipNote) {
  static const std::vector<TPPPDevice> kNone;
  const std::vector<TPPPDevice>& wanted = AWanted ? AWanted->Devices() : kNone;
  const bool rulesAfter = AWanted != nullptr && AWanted->AddFirewallRule();
  const bool rulesBefore = FRulesWanted;
  const auto progress = [this] { ReportProgress(); };
  TApplyOutcome outcome;

  // What runs as wanted stays; the rest stops, all at once.
  std::vector<std::unique_ptr<TRegisterRun>> kept;
  std::vector<std::unique_ptr<TRegisterRun>> going;
  std::vector<TRegisterRun::TEnd> why;
  std::set<int32_t> restarted;
  // The rules of a register gone or moved go, in the running order; a
  // register restarted on the same port keeps them, and all go when they are
  // no longer wanted. A port another register takes over keeps its rules.
  std::set<String> claimed;
  if (rulesAfter)
    for (const TPPPDevice& d : wanted)
      for (bool inbound : {true, false}) claimed.insert(FirewallRuleName(d.TCPPort, inbound));
  std::vector<int32_t> rulesGo;
  for (auto& run : FRegisters) {
    const int32_t com = run->Device().ComNumber;
    const TPPPDevice* want = FindWanted(wanted, com);
    if (AWanted != nullptr && (!rulesAfter || want == nullptr || want->TCPPort != run->Device().TCPPort))
      rulesGo.push_back(com);
    if (want != nullptr && *want == run->Device() && run->Running()) {
      kept.push_back(std::move(run));
      continue;
    }
    if (AWanted != nullptr) {
      const String skip = ASkipNote ? ASkipNote(com) : String();
      GlobalLog().Debug(u"Stopping COM" + IntToString(com) +
                        (skip.empty() ? String() : u": its section is skipped now (" + skip + u")"));
    }
    if (want != nullptr) {
      restarted.insert(com);
      outcome.Changed.push_back(com);
      why.push_back(TRegisterRun::TEnd::Restarted);
    } else {
      if (AWanted != nullptr) outcome.Removed.push_back(com);
      why.push_back(AWhy);
    }
    going.push_back(std::move(run));
  }
  FRegisters.clear();
  StopRegisters(std::move(going), why);

  if (AWanted != nullptr) {
    for (int32_t com : rulesGo) Keeper().Remove(com, claimed, FFirewallWaitMs, progress);
    if (!rulesAfter)
      for (auto& run : kept) run->RulesWanted(false);
    Keeper().DeleteUnclaimed(claimed, FFirewallWaitMs, progress);
  }
  FRulesWanted = rulesAfter;

  // The wanted start in the file's order; those kept keep their place. Kept
  // registers the loop does not reach (a stop cut it short, a start failed,
  // an error) stay held all the same, so that a stop finds every link.
  const auto keepTheRest = [&] {
    for (auto& run : kept)
      if (run) FRegisters.push_back(std::move(run));
  };
  try {
    StartWanted(wanted, rulesBefore, rulesAfter, AWhy, kept, restarted, outcome);
  } catch (...) {
    keepTheRest();
    throw;
  }
  keepTheRest();
  return outcome;
}

void Ttovrikservice::StartWanted(const std::vector<TPPPDevice>& AWanted, bool ARulesBefore, bool ARulesAfter,
                                 TRegisterRun::TEnd AWhy, std::vector<std::unique_ptr<TRegisterRun>>& AKept,
                                 const std::set<int32_t>& ARestarted, TApplyOutcome& AOutcome) {
  for (const TPPPDevice& d : AWanted) {
    auto keptRun = std::find_if(AKept.begin(), AKept.end(),
                                [&](const auto& ARun) { return ARun && ARun->Device().ComNumber == d.ComNumber; });
    if (keptRun != AKept.end()) {
      if (ARulesAfter && !ARulesBefore) {
        (*keptRun)->RulesWanted(true);
        Keeper().Add(d.ComNumber, d.TCPPort, (*keptRun)->RulesListener());
      }
      FRegisters.push_back(std::move(*keptRun));
      continue;
    }
    ReportProgress();
    // A stop on its way: what is not started yet is left for it.
    if (FStopAsked) break;
    if (ARestarted.count(d.ComNumber) == 0) AOutcome.Added.push_back(d.ComNumber);
    FRegisters.push_back(std::make_unique<TRegisterRun>(d, ARulesAfter, *FState, EventTeller()));
    TRegisterRun& run = *FRegisters.back();
    if (ARulesAfter) {
      if (Keeper().Holds(d.ComNumber, d.TCPPort))
        Keeper().Attach(d.ComNumber, run.RulesListener());
      else
        Keeper().Add(d.ComNumber, d.TCPPort, run.RulesListener());
    }
    try {
      run.Start(FWorkers);
    } catch (const std::exception& e) {
      AOutcome.Failed += (AOutcome.Failed.empty() ? u"" : u"; ") + String(u"COM") + IntToString(d.ComNumber) + u": " +
                         ExceptionMessage(e);
      // A start stops at its first failure, as it always has; a reload goes on.
      if (AWhy == TRegisterRun::TEnd::Stopped) {
        AOutcome.Failed = ExceptionMessage(e);
        break;
      }
    }
  }
}

void Ttovrikservice::ServiceParamChange() {
  // Only a running service has anything to apply to.
  if (!FParams || !FState) return;
  const TBusyScope busy(FLiveness);
  GlobalLog().Debug(u"Parameters changed: reading " + GetConfigFileName() + u" again");
  auto fresh = std::make_unique<TPPPServiceSettings>();
  TSkipNotes skips;
  try {
    // A file gone (an editor's delete and rename, a move by mistake) is not
    // a file without registers: it changes nothing, as an unreadable one.
    const String file = GetConfigFileName();
    if (!platform::IsExistingFile(file) && !platform::IsExistingFolder(file))
      throw Exception(u"Cannot find file \"" + file + u"\"");
    fresh->ReadFromFile(GetConfigFileName(), &skips);
  } catch (const std::exception& e) {
    // Nothing changes: every link runs on, and the next control tries again.
    const String reason = ExceptionMessage(e);
    GlobalLog().Debug(u"Settings not applied: " + reason);
    LogMessage(u"Настройки не применены, связь работает по прежним: " + reason, event_type::kWarning, 0,
               service_identity::kTextEventId);
    TApplyOutcome refused;
    refused.Refused = reason;
    FState->SettingsApplied(std::move(refused));
    return;
  }
  // The new settings hold from here: the log and the pauses first, so that
  // what the apply logs goes where they say.
  FParams = std::move(fresh);
  ConfigureLog();
  ApplyLinkPauses();
  if (FKeeper) FKeeper->PausesChanged();
  TApplyOutcome outcome =
      ApplyRegisters(FParams.get(), TRegisterRun::TEnd::Removed, [&skips](int32_t ACom) { return skips.For(ACom); });
  GlobalLog().Debug(u"Settings applied: " +
                    ComCounts(outcome, FRegisters.size() - outcome.Added.size() - outcome.Changed.size()));
  const String failed = outcome.Failed;
  FState->SettingsApplied(std::move(outcome));
  if (!failed.empty())
    LogMessage(u"Настройки применены, но не все связи запущены; " + failed, event_type::kWarning, 0,
               service_identity::kTextEventId);
}
