#include "service/unttovrikservice.h"

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "diagnostics/VersionInfo.h"
#include "link/LinkPauses.h"
#include "settings/ServiceValues.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "platform/path_split.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service_paths.h"
#include "platform/service_query.h"
#include "identity/ServiceIdentity.h"
#include "service/PackageInstall.h"
#include "service/framework/ServiceStatus.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {
using service_identity::kDescription;
using service_identity::kEventLogKey;
const String kServicesKey = u"\\SYSTEM\\CurrentControlSet\\Services\\";
// The Windows firewall's own service: netsh fails for good while it is disabled.
const char16_t kFirewallService[] = u"MpsSvc";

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
      FStateSink(AStateSink),
      FFirewallDisabled([] {
        const platform::TServiceQueryResult firewall = platform::QueryServiceBinaryPath(kFirewallService);
        return firewall.Status == platform::TServiceQueryStatus::Found && firewall.Disabled;
      }) {
  SetRecovery(service_identity::Recovery());
}

Ttovrikservice::~Ttovrikservice() {
  // As at a shutdown: the links end with the module, the rules stay remembered.
  ApplyRegisters(nullptr, TRegisterRun::TEnd::Stopped, nullptr);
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
  LoadSettings();
  GlobalLog().Debug(u"Service Create");
}

void Ttovrikservice::ServiceDestroy() {
  GlobalLog().Debug(u"Service Destroy");
  ApplyRegisters(nullptr, TRegisterRun::TEnd::Stopped, nullptr);
  FKeeper.reset();
  FParams.reset();
}

TFirewallKeeper& Ttovrikservice::Keeper() {
  if (!FKeeper) FKeeper = std::make_unique<TFirewallKeeper>(FCommands, FRules, FFirewallDisabled, &FLiveness);
  return *FKeeper;
}

TEventTeller Ttovrikservice::EventTeller() {
  return [this](const String& AText, uint16_t AType, uint32_t AEventID) { LogMessage(AText, AType, 0, AEventID); };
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

void Ttovrikservice::ServiceStart(bool& AStarted) {
  const TBusyScope busy(FLiveness);
  FStopAsked = false;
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
    // Whatever an earlier start of this module left goes first.
    ApplyRegisters(nullptr, TRegisterRun::TEnd::Stopped, nullptr);
    // A start holds no register yet: the keeper starts afresh too, and the
    // rules it remembers are judged against the file below.
    FKeeper.reset();
    FRulesWanted = false;
    FState.reset();
    ApplyLinkPauses();
    // A replacement of the state or settings file that a killed process began
    // left its new file behind: it goes, not to pile up over months.
    platform::RemoveStaleReplacements(GetStateFileName());
    platform::RemoveStaleReplacements(GetConfigFileName());
    FState = std::make_unique<TStatePublisher>(FStateSink, GetStateFileName(), platform::CurrentProcessId(),
                                               FStateMinGapMs, FStateHeartbeatMs);
    FState->SetLiveness([this] { return FLiveness.Stuck(platform::SteadyMilliseconds()); });
    TApplyOutcome outcome = ApplyRegisters(FParams.get(), TRegisterRun::TEnd::Stopped, nullptr);
    if (!outcome.Failed.empty()) throw Exception(outcome.Failed);
    FState->SettingsApplied(std::move(outcome));
    AStarted = true;
    LogMessage(u"Служба запущена", event_type::kInformation, 0, service_identity::kTextEventId);
  } catch (const std::exception& e) {
    LogMessage(u"Ошибка при запуске службы: " + ExceptionMessage(e), event_type::kError, 0,
               service_identity::kTextEventId);
    AStarted = false;
    // The links started stay until the process ends; what they tell from now
    // on goes nowhere, as the state goes.
    for (auto& run : FRegisters) run->End(TRegisterRun::TEnd::Stopped, false);
    // A failed start leaves no port open: not its own rules, nor older ones.
    Keeper().DeleteAll(FFirewallWaitMs, [this] { ReportProgress(); });
    FState.reset();
  }
}

void Ttovrikservice::ServiceStop(bool& AStopped) {
  const TBusyScope busy(FLiveness);
  GlobalLog().Debug(log_text::BannerRule());
  GlobalLog().Debug(log_text::kStopTitle);
  GlobalLog().Debug(log_text::BannerRule());
  ApplyRegisters(nullptr, TRegisterRun::TEnd::Stopped, nullptr);
  // Every rule remembered goes: the registers' and any older one, such as a
  // rule whose delete at the start did not end in time.
  Keeper().DeleteAll(FFirewallWaitMs, [this] { ReportProgress(); });
  // A stopped service publishes nothing: its file goes.
  FState.reset();
  AStopped = true;
}

bool Ttovrikservice::DeleteRememberedRulesForUninstall() {
  try {
    return Keeper().DeleteAll(FFirewallWaitMs, [this] { ReportProgress(); });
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

void Ttovrikservice::ServiceBeforeUninstall() { DeleteRememberedRulesForUninstall(); }

bool Ttovrikservice::ServiceRemoveRules() { return DeleteRememberedRulesForUninstall(); }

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
