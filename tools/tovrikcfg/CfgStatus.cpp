#include "CfgStatus.h"

#include "CfgReport.h"
#include "LogTime.h"
#include "StatusJson.h"
#include "StatusReport.h"
#include "StatusRows.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "platform/path_split.h"
#include "platform/service_paths.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ServiceValues.h"

namespace {

using service_identity::kServiceName;

class TSystemSources : public TStatusSources {
 public:
  explicit TSystemSources(const TServiceControlManager& AManager) : FManager(AManager) {}
  platform::TServiceStateResult State() const override { return platform::QueryServiceState(kServiceName); }
  platform::TServiceQueryResult BinaryPath() const override { return FManager.QueryBinaryPath(kServiceName); }
  platform::TServiceRecoveryResult Recovery() const override { return platform::QueryServiceRecovery(kServiceName); }
  void ReadSettings(const String& APath, TPPPServiceSettings& ASettings,
                    TSettingsReadObserver* AObserver) const override {
    ASettings.ReadFromFile(APath, AObserver);
  }
  bool ReadStateFile(const String& APath, std::string& ABytes) const override {
    return platform::ReadWholeFile(APath, ABytes);
  }
  std::unique_ptr<TLogBytes> OpenLog(const String& APath) const override { return OpenLogFile(APath); }
  platform::TEventLogReadResult LastStartEvent() const override {
    return platform::ReadNewestEvent(kServiceName, service_identity::kTextEventId);
  }
  platform::TLocalTime Now() const override { return platform::ReadLocalClock(); }

 private:
  const TServiceControlManager& FManager;
};

// The running service writes its record once a minute at least: one older
// than kStateStaleMs comes from a service that no longer keeps it (hung). A
// stamp that cannot be read, or one ahead of the clock, is taken as recent.
constexpr int64_t kStateStaleMs = 3 * 60 * 1000;

bool WrittenLongAgo(const TStatusSources& ASources, TStatusFacts& AFacts) {
  int64_t written = 0;
  if (!LogTimeMilliseconds(AFacts.State.Written, written) ||
      LocalTimeMilliseconds(ASources.Now()) - written <= kStateStaleMs)
    return false;
  AFacts.StateError = u"файл записан в " + AFacts.State.Written +
                      u", больше 3 минут назад, а служба обновляет его раз в минуту: она не отвечает";
  return true;
}

// The record beside the executable, and whether the process that runs the
// service now wrote it: one left by a run that ended in a crash tells nothing.
void ReadState(const TStatusSources& ASources, TStatusFacts& AFacts) {
  std::string bytes;
  try {
    if (!ASources.ReadStateFile(AFacts.StateFile, bytes)) {
      AFacts.StateError = u"файл не найден";
      return;
    }
  } catch (const std::exception& e) {
    AFacts.StateError = u"не удалось прочитать файл: " + ExceptionMessage(e);
    return;
  }
  if (!ReadStateRecord(bytes, AFacts.State)) {
    AFacts.StateError = u"в файле нет записи службы о её процессе";
    return;
  }
  AFacts.StateRead = true;
  const platform::TServiceStateResult& service = AFacts.Service;
  const String writer = u"файл записан процессом " + IntToString(AFacts.State.ProcessId);
  if (!ServiceKnown(AFacts) || (service.State != platform::TServiceRunState::Stopped && service.ProcessId == 0))
    AFacts.StateError = writer + u", а процесс службы диспетчер служб не сообщает: текущий ли файл, не узнать";
  else if (service.State == platform::TServiceRunState::Stopped)
    AFacts.StateError = writer + u", а служба не работает: он остался от запуска, завершившегося сбоем";
  else if (service.ProcessId != AFacts.State.ProcessId)
    AFacts.StateError = writer + u", а службу выполняет процесс " + IntToString(service.ProcessId) +
                        u": он остался от прежнего запуска, завершившегося сбоем";
  else
    AFacts.StateFresh = !WrittenLongAgo(ASources, AFacts);
}

}  // namespace

TStatusFacts GatherStatus(const TStatusSources& ASources) {
  TStatusFacts facts;
  facts.Service = ASources.State();
  if (facts.Service.Status == platform::TServiceQueryStatus::NotInstalled) {
    facts.StateError = u"служба не установлена";
    return facts;
  }
  facts.Event = ASources.LastStartEvent();
  facts.Recovery = ASources.Recovery();
  const platform::TServiceQueryResult binary = ASources.BinaryPath();
  if (binary.Status != platform::TServiceQueryStatus::Found) {
    facts.StateError = u"исполняемый файл службы неизвестен, а файл лежит рядом с ним";
    return facts;
  }
  facts.Executable = Dequote(binary.BinaryPath, u"\"");
  // The service writes its record beside its executable, as it reads its settings there.
  facts.StateFile = platform::FileBesideExecutable(facts.Executable, service_identity::kStateFileName);
  ReadState(ASources, facts);
  // The service reads the file beside its executable.
  facts.SettingsFile = platform::FileBesideExecutable(facts.Executable, service_identity::kSettingsFileName);
  TPPPServiceSettings settings;
  TReadRecord record;
  try {
    ASources.ReadSettings(facts.SettingsFile, settings, &record);
  } catch (const std::exception& e) {
    facts.SettingsError = ExceptionMessage(e);
    return facts;
  }
  for (const TReadRecord::TVerdict& v : record.Verdicts())
    if (!v.Accepted && !IsSettingsSection(v.Section)) facts.Skipped.push_back({v.Section, SkipText(v.Section, v.Skip)});
  facts.Log = settings.Log();
  facts.LogFile = platform::ServiceLogPath(facts.Executable, settings.LogFile());
  facts.Devices.assign(settings.Devices().begin(), settings.Devices().end());
  // A folder given relative is taken by the service from its working folder,
  // which is not ours: reading it here could show another file.
  const bool relative = !platform::SplitPath(settings.LogFile()).Folder.empty() &&
                        facts.LogFile.compare(0, 1, u"\\") != 0 &&
                        (facts.LogFile.size() < 3 || facts.LogFile[1] != u':' || facts.LogFile[2] != u'\\');
  if (facts.Log && relative) {
    facts.LogError = u"путь журнала относительный, служба отсчитывает его от своей рабочей папки; укажите в " +
                     String(settings_key::kLogFile.Name) + u" полный путь";
  } else if (facts.Log) {
    try {
      const std::unique_ptr<TLogBytes> log = ASources.OpenLog(facts.LogFile);
      facts.LogRead = log != nullptr;
      if (!facts.LogRead) facts.LogError = u"файл журнала не найден";
      // Rotation names the newest older file after the whole name, extension included.
      if (facts.LogRead)
        facts.LastStart =
            ReadLastStart(*log, [&] { return ASources.OpenLog(platform::RotatedLogName(facts.LogFile, 1)); });
    } catch (const std::exception& e) {
      facts.LogRead = false;
      facts.LogError = ExceptionMessage(e);
    }
  }
  return facts;
}

int RunStatus(bool AJson, TCfgOutput& AOutput, const TServiceControlManager& AManager) {
  return RunStatus(AJson, AOutput, TSystemSources(AManager));
}

int RunStatus(bool AJson, TCfgOutput& AOutput, const TStatusSources& ASources) {
  const TStatusFacts facts = GatherStatus(ASources);
  AOutput.Out(AJson ? StatusJson(facts) : StatusText(facts));
  return AllUp(facts) ? 0 : 1;
}
