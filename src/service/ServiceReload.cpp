// The parameters-changed control: the settings file read again and applied
// register by register, so that an added, removed or changed register does
// not drop the links of the others.
#include <algorithm>
#include <set>

#include "diagnostics/LogFile.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "service/RegisterChanges.h"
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

bool PortChanged(const TRegisterChange& AChange) { return AChange.Old.TCPPort != AChange.New.TCPPort; }

}  // namespace

void Ttovrikservice::ServiceParamChange() {
  // Only a running service has anything to apply to.
  if (!FParams || !FState) return;
  GlobalLog().Debug(u"Parameters changed: reading " + GetConfigFileName() + u" again");
  auto fresh = std::make_unique<TPPPServiceSettings>();
  TSkipNotes skips;
  try {
    fresh->ReadFromFile(GetConfigFileName(), &skips);
  } catch (const std::exception& e) {
    // Nothing changes: every link runs on, and the next control tries again.
    const String reason = ExceptionMessage(e);
    GlobalLog().Debug(u"Settings not applied: " + reason);
    LogMessage(u"Настройки не применены, связь работает по прежним: " + reason, event_type::kWarning, 0,
               service_identity::kTextEventId);
    return;
  }
  const TRegisterChanges changes = CompareRegisters(FParams->Devices(), fresh->Devices());
  const bool rulesBefore = FParams->AddFirewallRule();
  const bool rulesAfter = fresh->AddFirewallRule();

  // The gone and the changed stop first, as at a stop; a changed register
  // whose port moved gives up its adds, which are awaited before any delete.
  std::set<int32_t> stopping;
  for (const TPPPDevice& d : changes.Gone) stopping.insert(d.ComNumber);
  for (const TRegisterChange& c : changes.Changed) stopping.insert(c.New.ComNumber);
  std::vector<std::unique_ptr<TLinkWorker>> kept;
  for (auto& worker : FServices) {
    if (stopping.count(worker->ComNumber()) == 0) {
      kept.push_back(std::move(worker));
      continue;
    }
    const int32_t com = worker->ComNumber();
    const String skip = skips.For(com);
    GlobalLog().Debug(u"Stopping COM" + IntToString(com) +
                      (skip.empty() ? String() : u": its section is skipped now (" + skip + u")"));
    StopWorker(std::move(worker));
    ReportProgress();
  }
  FServices = std::move(kept);
  if (rulesBefore && !rulesAfter) {
    StopFirewallAdds();
  } else if (FKeeper) {
    for (const TPPPDevice& d : changes.Gone)
      FKeeper->Remove(d.ComNumber, FFirewallWaitMs, [this] { ReportProgress(); });
    for (const TRegisterChange& c : changes.Changed)
      if (PortChanged(c)) FKeeper->Remove(c.New.ComNumber, FFirewallWaitMs, [this] { ReportProgress(); });
  }
  {
    std::lock_guard<std::mutex> lock(FOutageLock);
    for (int32_t com : stopping) FOutages.erase(com);
  }
  for (const TPPPDevice& d : changes.Gone) FState->RemoveRegister(d.ComNumber);

  // The new settings hold from here: the log, the pauses, the rules they claim.
  FParams = std::move(fresh);
  ConfigureLog();
  ApplyLinkPauses();
  DeleteUnclaimedRules();
  if (rulesAfter && !FKeeper) StartFirewallKeeper();
  const auto added = [&changes](int32_t AComNumber) {
    return std::any_of(changes.Added.begin(), changes.Added.end(),
                       [AComNumber](const TPPPDevice& AD) { return AD.ComNumber == AComNumber; });
  };
  if (rulesAfter) {
    for (const TPPPDevice& d : FParams->Devices()) {
      const bool moved = std::any_of(changes.Changed.begin(), changes.Changed.end(), [&](const TRegisterChange& AC) {
        return AC.New.ComNumber == d.ComNumber && PortChanged(AC);
      });
      if (!rulesBefore || added(d.ComNumber) || moved) FKeeper->Add(d.ComNumber, d.TCPPort);
    }
  }

  // Then the changed and the new start, as at a start; one that cannot start
  // is told, and the others go on.
  String failed;
  for (const TPPPDevice& d : FParams->Devices()) {
    if (stopping.count(d.ComNumber) == 0 && !added(d.ComNumber)) continue;
    ReportProgress();
    try {
      StartWorker(d);
    } catch (const std::exception& e) {
      failed += u"; COM" + IntToString(d.ComNumber) + u": " + ExceptionMessage(e);
    }
  }
  // In the file's order again, as after a start: a stop goes down the list.
  const auto place = [this](const std::unique_ptr<TLinkWorker>& AWorker) {
    const std::vector<TPPPDevice>& devices = FParams->Devices();
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i].ComNumber == AWorker->ComNumber()) return i;
    return devices.size();
  };
  std::stable_sort(FServices.begin(), FServices.end(),
                   [&](const auto& AA, const auto& AB) { return place(AA) < place(AB); });
  FState->SettingsApplied();
  GlobalLog().Debug(u"Settings applied: " + IntToString(static_cast<long long>(changes.Added.size())) + u" added, " +
                    IntToString(static_cast<long long>(changes.Changed.size())) + u" changed, " +
                    IntToString(static_cast<long long>(changes.Gone.size())) + u" removed, " +
                    IntToString(static_cast<long long>(changes.Kept.size())) + u" kept running");
  if (!failed.empty())
    LogMessage(u"Настройки применены, но не все связи запущены" + failed, event_type::kWarning, 0,
               service_identity::kTextEventId);
}
