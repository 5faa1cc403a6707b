#include "service/unttovrikservice.h"

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "diagnostics/VersionInfo.h"
#include "link/LinkPauses.h"
#include "settings/ServiceValues.h"
#include "platform/exception.h"
#include "platform/path_split.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service_paths.h"
#include "identity/ServiceIdentity.h"
#include "service/PackageInstall.h"
#include "service/framework/ServiceStatus.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {
using service_identity::kDescription;
using service_identity::kEventLogKey;
const String kServicesKey = u"\\SYSTEM\\CurrentControlSet\\Services\\";

// A leading "\" counts the path from HKEY_LOCAL_MACHINE itself.
String BelowRoot(const String& AKey) { return !AKey.empty() && AKey[0] == u'\\' ? AKey.substr(1) : AKey; }

void OpenOrCreate(platform::TLocalMachineRegistry& AR, const String& AKey) {
  if (!AR.OpenKey(BelowRoot(AKey), true)) throw Exception(u"Failed to create key " + AKey);
}

void SetData(bool AWritten, const String& AName) {
  if (!AWritten) throw Exception(u"Failed to set data for '" + AName + u"'");
}

// The built-in pauses are the keys' defaults.
static_assert(TLinkPauses().RetryMaxMs == settings_key::kRetryMaxSeconds.Default * 1000);
static_assert(TLinkPauses().ErrorWindowMs == settings_key::kErrorWindowSeconds.Default * 1000);

// How often a stop that waits for its firewall deletes raises its checkpoint.
constexpr int64_t kFirewallProgressMs = 1000;
// How often a firewall delete that the system would not start is tried, and the pause between.
constexpr int kDeleteLaunchAttempts = 3;
constexpr int32_t kDeleteRelaunchPauseMs = 500;

// Workers whose link did not stop: their threads may still be inside the
// library and use them, so they are never destroyed, not even at process end.
void KeepUntilProcessEnd(std::unique_ptr<TLinkWorker> AWorker) {
  static std::mutex lock;
  static auto* kept = new std::vector<std::unique_ptr<TLinkWorker>>();  // never freed
  std::lock_guard<std::mutex> guard(lock);
  kept->push_back(std::move(AWorker));
}
}  // namespace

Ttovrikservice::Ttovrikservice(TEventLogWriter& AEventLog, TCommandLauncher& ACommands, TWorkerFactory& AWorkers,
                               TServiceFiles& AFiles, TRuleListStore& ARuleStore, TStateSink& AStateSink)
    : TServiceModule(service_identity::kServiceName, service_identity::kDisplayName, AEventLog),
      FCommands(ACommands),
      FWorkers(AWorkers),
      FFiles(AFiles),
      FRules(ARuleStore),
      FStateSink(AStateSink) {
  SetRecovery(service_identity::Recovery());
}

Ttovrikservice::~Ttovrikservice() {
  ClearServices(false);
  FKeeper.reset();
  FState.reset();
}

String Ttovrikservice::GetConfigFileName() {
  return platform::FileBesideExecutable(FFiles.ExecutableName(), service_identity::kSettingsFileName);
}

String Ttovrikservice::GetStateFileName() {
  return platform::FileBesideExecutable(FFiles.ExecutableName(), service_identity::kStateFileName);
}

std::exception_ptr Ttovrikservice::LoadSettings() {
  std::exception_ptr readError;
  try {
    FParams->ReadFromFile(GetConfigFileName());
  } catch (...) {
    readError = std::current_exception();
  }
  ConfigureLog();
  return readError;
}

void Ttovrikservice::ConfigureLog() {
  const String& logFile = FParams->LogFile();
  const String folder = platform::SplitPath(logFile).Folder;
  if (!folder.empty()) FFiles.ForceDirectories(folder);
  GlobalLog().SetFileName(platform::ServiceLogPath(FFiles.ExecutableName(), logFile));
  GlobalLog().SetMaxFileSize(FParams->LogMaxSizeMB());
  GlobalLog().SetMaxFileCount(FParams->LogMaxFiles());
  GlobalLog().SetEnabled(FParams->Log());
}

void Ttovrikservice::ApplyLinkPauses() {
  // The two [settings] keys of the retries; the workers and the firewall
  // keeper read the pauses as they start, so a start applies them.
  TLinkPauses pauses = GetLinkPauses();
  pauses.RetryMaxMs = FParams->RetryMaxSeconds() * 1000;
  pauses.ErrorWindowMs = FParams->ErrorWindowSeconds() * 1000;
  SetLinkPauses(pauses);
}

void Ttovrikservice::ServiceCreate() {
  FParams = std::make_unique<TPPPServiceSettings>();
  FServices.clear();
  LoadSettings();
  GlobalLog().Debug(u"Service Create");
}

void Ttovrikservice::ServiceDestroy() {
  GlobalLog().Debug(u"Service Destroy");
  ClearServices(false);
  FParams.reset();
}

void Ttovrikservice::ClearServices(bool AReportProgress) {
  for (auto& worker : FServices) {
    StopWorker(std::move(worker));
    if (AReportProgress) ReportProgress();
  }
  FServices.clear();
}

void Ttovrikservice::StopWorker(std::unique_ptr<TLinkWorker> AWorker) {
  const int32_t com = AWorker->ComNumber();
  const bool stopped = AWorker->Stop([this] { ReportProgress(); });
  if (FState) FState->LinkEnded(com, !stopped);
  if (stopped)
    AWorker.reset();
  else
    AbandonWorker(std::move(AWorker));
}

void Ttovrikservice::AbandonWorker(std::unique_ptr<TLinkWorker> AWorker) {
  const String message = u"Связь с кассой на COM" + IntToString(AWorker->ComNumber()) + u" не остановилась за " +
                         IntToString(StopLimitSeconds(GetLinkPauses())) + u" с и оставлена";
  KeepUntilProcessEnd(std::move(AWorker));
  try {
    LogMessage(message, event_type::kError, 0, service_identity::kTextEventId);
  } catch (...) {
    // The stop goes on with the other registers whatever the event log does.
  }
}

void Ttovrikservice::TellOutage(int32_t AComNumber, bool ARules, bool ADown, const String& ACause) {
  const String com = u"COM" + IntToString(AComNumber);
  std::lock_guard<std::mutex> lock(FOutageLock);
  TRegisterOutage& outage = FOutages[AComNumber];
  (ARules ? outage.RulesDown : outage.LinkDown) = ADown;
  if (ADown == outage.Told) return;
  if (!ADown && (outage.LinkDown || outage.RulesDown)) return;
  outage.Told = ADown;
  try {
    const int32_t seconds = (GetLinkPauses().OutageReportMs + 999) / 1000;
    if (ADown)
      LogMessage(u"Связь с кассой на " + com + u" не работает " + IntToString(seconds) + u" с: " + ACause,
                 event_type::kWarning, 0, service_identity::kLinkDownEventId);
    else
      LogMessage(u"Связь с кассой на " + com + u" снова работает", event_type::kInformation, 0,
                 service_identity::kLinkUpEventId);
  } catch (...) {
    // The link goes on whatever the event log does.
  }
}

void Ttovrikservice::ServiceStart(bool& AStarted) {
  try {
    // A settings file that exists but cannot be read must not pass for an
    // empty one: the start fails instead of running with no registers.
    if (std::exception_ptr readError = LoadSettings()) std::rethrow_exception(readError);
    AStarted = false;
    GlobalLog().Debug(log_text::BannerRule());
    GlobalLog().Debug(log_text::kStartTitle);
    GlobalLog().Debug(log_text::BannerRule());
    GlobalLog().Debug(log_text::kVersion + VersionToString(ReadExecutableVersion()));
    // A fresh install's settings hold only commented examples: said once, as
    // the service runs on without a link.
    if (FParams->Devices().empty())
      GlobalLog().Debug(u"No register in " + GetConfigFileName() + u": no link runs until one is added");
    ClearServices(false);
    StopFirewallAdds();
    ApplyLinkPauses();
    FState.reset();
    {
      std::lock_guard<std::mutex> lock(FOutageLock);
      FOutages.clear();
    }
    DeleteUnclaimedRules();
    FState = std::make_unique<TStatePublisher>(FStateSink, GetStateFileName(), platform::CurrentProcessId(),
                                               FStateMinGapMs, FStateHeartbeatMs);
    FState->SettingsApplied();
    StartFirewallKeeper();
    for (const TPPPDevice& device : FParams->Devices()) {
      ReportProgress();
      if (FParams->AddFirewallRule()) FKeeper->Add(device.ComNumber, device.TCPPort);
      StartWorker(device);
    }
    AStarted = true;
    LogMessage(u"Служба запущена", event_type::kInformation, 0, service_identity::kTextEventId);
  } catch (const std::exception& e) {
    LogMessage(u"Ошибка при запуске службы: " + ExceptionMessage(e), event_type::kError, 0,
               service_identity::kTextEventId);
    AStarted = false;
    // A failed start leaves no port open: not its own rules, nor older ones.
    DeleteRememberedRules();
    FState.reset();
  }
}

void Ttovrikservice::StartFirewallKeeper() {
  TStatePublisher* state = FState.get();
  FKeeper = std::make_unique<TFirewallKeeper>(
      FCommands, FRules,
      [state](int32_t ACom, TRulesPhase APhase, const String& AError) { state->RulesChanged(ACom, APhase, AError); },
      [this](int32_t ACom, bool ADown, const String& ACause) { TellOutage(ACom, true, ADown, ACause); });
}

void Ttovrikservice::StartWorker(const TPPPDevice& ADevice) {
  FState->AddRegister(ADevice, FParams->AddFirewallRule());
  FServices.push_back(FWorkers.CreateWorker());
  TStatePublisher* state = FState.get();
  const int32_t com = ADevice.ComNumber;
  FServices.back()->SetOutageHandler(
      [this, com](bool ADown, const String& ACause) { TellOutage(com, false, ADown, ACause); });
  FServices.back()->SetStateHandler([state, com](const TLinkState& AState) { state->LinkChanged(com, AState); });
  FServices.back()->Start(ADevice);
}

void Ttovrikservice::ServiceStop(bool& AStopped) {
  GlobalLog().Debug(log_text::BannerRule());
  GlobalLog().Debug(log_text::kStopTitle);
  GlobalLog().Debug(log_text::BannerRule());
  ClearServices(true);
  StopFirewallAdds();
  // The registers of the last start, not a fresh read: those are the rules
  // opened; then whatever else is remembered, such as a rule whose delete at
  // the start did not end in time.
  std::vector<String> rules;
  if (FParams->AddFirewallRule())
    for (const TPPPDevice& device : FParams->Devices())
      for (bool inbound : {true, false}) rules.push_back(FirewallRuleName(device.TCPPort, inbound));
  for (const String& rule : FRules.Rules())
    if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
  DeleteFirewallRules(rules);
  WaitForFirewallDeletes();
  // A stopped service publishes nothing: its file goes.
  FState.reset();
  AStopped = true;
}

std::vector<bool> Ttovrikservice::WaitForCommands(const std::vector<TFirewallCommand>& ACommands) {
  using TClock = std::chrono::steady_clock;
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(FFirewallWaitMs);
  std::vector<bool> ended(ACommands.size(), false);
  size_t next = 0;
  while (next < ACommands.size()) {
    const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0) break;
    if (ACommands[next].Command->WaitFor(static_cast<int32_t>(std::min(left, kFirewallProgressMs))))
      ended[next++] = true;
    else
      ReportProgress();
  }
  if (next < ACommands.size())
    GlobalLog().Debug(u"Firewall commands still running: " + IntToString(ACommands.size() - next));
  return ended;
}

void Ttovrikservice::StopFirewallAdds() {
  if (!FKeeper) return;
  FKeeper->Stop(FFirewallWaitMs, [this] { ReportProgress(); });
  FKeeper.reset();
}

void Ttovrikservice::WaitForFirewallDeletes() {
  const std::vector<bool> ended = WaitForCommands(FPendingDeletes);
  // An ended delete is done with, whatever netsh said: one that found no rule
  // of its name fails too, and must not keep the name for ever.
  for (size_t i = 0; i < FPendingDeletes.size(); ++i)
    if (ended[i]) FRules.Forget(FPendingDeletes[i].Rule);
  FPendingDeletes.clear();
}

void Ttovrikservice::DeleteFirewallRules(const std::vector<String>& ARuleNames) {
  // A loaded system may refuse a new process for a moment; a delete never
  // started leaves its rule open until the next start, so it goes again.
  std::vector<String> unstarted = ARuleNames;
  for (int attempt = 1;; ++attempt) {
    std::vector<String> refused;
    for (const String& rule : unstarted) {
      std::unique_ptr<TLaunchedCommand> command;
      try {
        command = FCommands.LaunchAwaitable(u"/C netsh advfirewall firewall delete rule name=" + rule);
      } catch (...) {
        // Counts as not started: the rule stays remembered.
      }
      if (command)
        FPendingDeletes.push_back({rule, std::move(command)});
      else
        refused.push_back(rule);
    }
    unstarted.swap(refused);
    if (unstarted.empty() || attempt == kDeleteLaunchAttempts) break;
    ReportProgress();
    std::this_thread::sleep_for(std::chrono::milliseconds(kDeleteRelaunchPauseMs));
  }
  for (const String& rule : unstarted) GlobalLog().Debug(u"Firewall delete of " + rule + u" could not be started");
}

void Ttovrikservice::DeleteUnclaimedRules() {
  std::set<String> claimed;
  if (FParams->AddFirewallRule())
    for (const TPPPDevice& device : FParams->Devices())
      for (bool inbound : {true, false}) claimed.insert(FirewallRuleName(device.TCPPort, inbound));
  std::vector<String> unclaimed;
  for (const String& rule : FRules.Rules())
    if (claimed.count(rule) == 0) unclaimed.push_back(rule);
  if (unclaimed.empty()) return;
  DeleteFirewallRules(unclaimed);
  WaitForFirewallDeletes();
}

bool Ttovrikservice::DeleteRememberedRules() {
  try {
    StopFirewallAdds();
    DeleteFirewallRules(FRules.Rules());
    WaitForFirewallDeletes();
    return FRules.Rules().empty();
  } catch (...) {
    // Whatever goes wrong here, the rules stay remembered for a later try.
    return false;
  }
}

String Ttovrikservice::UninstallRefusal() {
  if (!InstalledByPackage(FFiles.ExecutableName())) return String();
  return u"The service was installed by the Windows Installer package \"" +
         String(service_identity::kApplicationTitle) +
         u"\": remove it with msiexec /x and the package's .msi file, or from Programs and Features";
}

void Ttovrikservice::ServiceBeforeUninstall() { DeleteRememberedRules(); }

bool Ttovrikservice::ServiceRemoveRules() { return DeleteRememberedRules(); }

void Ttovrikservice::ServiceAfterInstall() {
  GlobalLog().Debug(u"Установка службы");
  platform::TLocalMachineRegistry reg;
  // The first open is not tested: the writes below need the key, so a failed
  // open is tried once more, and that one raises when the key cannot be created.
  reg.OpenKey(BelowRoot(kEventLogKey), true);
  if (!reg.HasCurrentKey()) OpenOrCreate(reg, kEventLogKey);
  SetData(reg.WriteString(u"EventMessageFile", FFiles.ExecutableName()), u"EventMessageFile");
  SetData(reg.WriteInteger(u"TypesSupported", service_identity::kTypesSupported), u"TypesSupported");
  OpenOrCreate(reg, kServicesKey + Name());
  SetData(reg.WriteString(u"Description", kDescription), u"Description");
}

void Ttovrikservice::ServiceAfterUninstall() {
  GlobalLog().Debug(u"Деинсталляция службы");
  platform::TLocalMachineRegistry reg;
  reg.DeleteKeyTree(BelowRoot(kEventLogKey));
}
