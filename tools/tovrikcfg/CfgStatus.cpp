#include "CfgStatus.h"

#include "CfgReport.h"
#include "StatusJson.h"
#include "StatusReport.h"
#include "StatusRows.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/path_split.h"
#include "settings/PPPServiceSettings.h"
#include "settings/SettingsKeys.h"

namespace {

using service_identity::kServiceName;

class TSystemSources : public TStatusSources {
 public:
  explicit TSystemSources(const TServiceControlManager& Manager) : FManager(Manager) {}
  platform::TServiceStateResult State() const override { return platform::QueryServiceState(kServiceName); }
  platform::TServiceQueryResult BinaryPath() const override { return FManager.QueryBinaryPath(kServiceName); }
  platform::TServiceRecoveryResult Recovery() const override { return platform::QueryServiceRecovery(kServiceName); }
  void ReadSettings(const String& Path, TPPPServiceSettings& Settings, TSettingsReadObserver* Observer) const override {
    Settings.ReadFromFile(Path, Observer);
  }
  std::unique_ptr<TLogBytes> OpenLog(const String& Path) const override { return OpenLogFile(Path); }
  platform::TEventLogReadResult LastStartEvent() const override {
    return platform::ReadNewestEvent(kServiceName, service_identity::kTextEventId);
  }
  platform::TLocalTime Now() const override { return platform::ReadLocalClock(); }

 private:
  const TServiceControlManager& FManager;
};

}  // namespace

String ServiceLogPath(const String& Executable, const String& LogFile) {
  const platform::TPathParts parts = platform::SplitPath(LogFile);
  if (!parts.Folder.empty()) return LogFile;
  return platform::FileInFolderOf(Executable, parts.Name, platform::TFolderCut::DropColon);
}

TStatusFacts GatherStatus(const TStatusSources& Sources) {
  TStatusFacts S;
  S.Service = Sources.State();
  S.Now = Sources.Now();
  if (S.Service.Status == platform::TServiceQueryStatus::NotInstalled) return S;
  S.Event = Sources.LastStartEvent();
  S.Recovery = Sources.Recovery();
  const platform::TServiceQueryResult binary = Sources.BinaryPath();
  if (binary.Status != platform::TServiceQueryStatus::Found) return S;
  S.Executable = Dequote(binary.BinaryPath, u"\"");
  // The service reads the file beside its executable.
  S.SettingsFile =
      platform::FileInFolderOf(S.Executable, service_identity::kSettingsFileName, platform::TFolderCut::DropColon);
  TPPPServiceSettings settings;
  TReadRecord record;
  try {
    Sources.ReadSettings(S.SettingsFile, settings, &record);
  } catch (const std::exception& e) {
    S.SettingsError = ExceptionMessage(e);
    return S;
  }
  for (const TReadRecord::TVerdict& v : record.Verdicts())
    if (!v.Accepted && !IsSettingsSection(v.Section)) S.Skipped.push_back({v.Section, SkipText(v.Section, v.Skip)});
  S.Log = settings.Log();
  S.LogFile = ServiceLogPath(S.Executable, settings.LogFile());
  S.Devices.assign(settings.Devices().begin(), settings.Devices().end());
  // A folder given relative is taken by the service from its working folder,
  // which is not ours: reading it here could show another file.
  const bool relative = !platform::SplitPath(settings.LogFile()).Folder.empty() &&
                        S.LogFile.compare(0, 1, u"\\") != 0 &&
                        (S.LogFile.size() < 3 || S.LogFile[1] != u':' || S.LogFile[2] != u'\\');
  if (S.Log && relative) {
    S.LogError = u"путь журнала относительный, служба отсчитывает его от своей рабочей папки; укажите в " +
                 String(settings_key::LogFile) + u" полный путь";
  } else if (S.Log) {
    try {
      const std::unique_ptr<TLogBytes> log = Sources.OpenLog(S.LogFile);
      S.LogRead = log != nullptr;
      if (!S.LogRead) S.LogError = u"файл журнала не найден";
      // Rotation names the newest older file after the whole name, extension included.
      if (S.LogRead) S.LastStart = ReadLastStart(*log, [&] { return Sources.OpenLog(S.LogFile + u".1.log"); });
    } catch (const std::exception& e) {
      S.LogRead = false;
      S.LogError = ExceptionMessage(e);
    }
  }
  return S;
}

int RunStatus(bool Json, TCfgOutput& Output, const TServiceControlManager& Manager) {
  return RunStatus(Json, Output, TSystemSources(Manager));
}

int RunStatus(bool Json, TCfgOutput& Output, const TStatusSources& Sources) {
  const TStatusFacts facts = GatherStatus(Sources);
  Output.Out(Json ? StatusJson(facts) : StatusText(facts));
  return AllUp(facts) ? 0 : 1;
}
