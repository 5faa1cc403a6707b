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
  explicit TSystemSources(const TServiceControlManager& AManager) : FManager(AManager) {}
  platform::TServiceStateResult State() const override { return platform::QueryServiceState(kServiceName); }
  platform::TServiceQueryResult BinaryPath() const override { return FManager.QueryBinaryPath(kServiceName); }
  platform::TServiceRecoveryResult Recovery() const override { return platform::QueryServiceRecovery(kServiceName); }
  void ReadSettings(const String& APath, TPPPServiceSettings& ASettings,
                    TSettingsReadObserver* AObserver) const override {
    ASettings.ReadFromFile(APath, AObserver);
  }
  std::unique_ptr<TLogBytes> OpenLog(const String& APath) const override { return OpenLogFile(APath); }
  platform::TEventLogReadResult LastStartEvent() const override {
    return platform::ReadNewestEvent(kServiceName, service_identity::kTextEventId);
  }
  platform::TLocalTime Now() const override { return platform::ReadLocalClock(); }

 private:
  const TServiceControlManager& FManager;
};

}  // namespace

String ServiceLogPath(const String& AExecutable, const String& ALogFile) {
  const platform::TPathParts parts = platform::SplitPath(ALogFile);
  if (!parts.Folder.empty()) return ALogFile;
  return platform::FileInFolderOf(AExecutable, parts.Name, platform::TFolderCut::DropColon);
}

TStatusFacts GatherStatus(const TStatusSources& ASources) {
  TStatusFacts facts;
  facts.Service = ASources.State();
  facts.Now = ASources.Now();
  if (facts.Service.Status == platform::TServiceQueryStatus::NotInstalled) return facts;
  facts.Event = ASources.LastStartEvent();
  facts.Recovery = ASources.Recovery();
  const platform::TServiceQueryResult binary = ASources.BinaryPath();
  if (binary.Status != platform::TServiceQueryStatus::Found) return facts;
  facts.Executable = Dequote(binary.BinaryPath, u"\"");
  // The service reads the file beside its executable.
  facts.SettingsFile =
      platform::FileInFolderOf(facts.Executable, service_identity::kSettingsFileName, platform::TFolderCut::DropColon);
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
  facts.LogFile = ServiceLogPath(facts.Executable, settings.LogFile());
  facts.Devices.assign(settings.Devices().begin(), settings.Devices().end());
  // A folder given relative is taken by the service from its working folder,
  // which is not ours: reading it here could show another file.
  const bool relative = !platform::SplitPath(settings.LogFile()).Folder.empty() &&
                        facts.LogFile.compare(0, 1, u"\\") != 0 &&
                        (facts.LogFile.size() < 3 || facts.LogFile[1] != u':' || facts.LogFile[2] != u'\\');
  if (facts.Log && relative) {
    facts.LogError = u"путь журнала относительный, служба отсчитывает его от своей рабочей папки; укажите в " +
                     String(settings_key::kLogFile) + u" полный путь";
  } else if (facts.Log) {
    try {
      const std::unique_ptr<TLogBytes> log = ASources.OpenLog(facts.LogFile);
      facts.LogRead = log != nullptr;
      if (!facts.LogRead) facts.LogError = u"файл журнала не найден";
      // Rotation names the newest older file after the whole name, extension included.
      if (facts.LogRead)
        facts.LastStart = ReadLastStart(*log, [&] { return ASources.OpenLog(facts.LogFile + u".1.log"); });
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
