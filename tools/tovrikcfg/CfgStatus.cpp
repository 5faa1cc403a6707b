/*
 * Gathers what is known of the installed service into one TStatusFacts and prints it as text or
 * JSON. GatherStatus asks a TStatusSources for each fact in turn; the path of the executable leads
 * to the state record, the settings file and the log, so without it the gathering ends early.
 * ReadState decides whether the record belongs to the process now running and is recent enough.
 * Failures to read a file do not end the command: they become error texts in the facts, beside
 * whatever else was learned.
 */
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

// Answers from the running system. It keeps only a reference to the manager, which must outlive
// the object.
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
  int64_t UtcNow() const override { return platform::UtcMilliseconds(); }
  platform::TLocalTime LocalTimeAt(int64_t AUtcMilliseconds) const override {
    return platform::LocalTimeAt(AUtcMilliseconds);
  }
  platform::TProcessLiveness ProcessLiveness(uint32_t AProcessId) const override {
    return platform::ProcessLiveness(AProcessId);
  }

 private:
  const TServiceControlManager& FManager;
};

// The running service writes its record once a minute at least: one older
// than kStateStaleMs comes from a service that no longer keeps it (hung).
// Ages are counted in UTC, so that a change of time zone or daylight saving
// makes no record stale or fresh; a stamp as far ahead of the clock tells
// that the clock was set back, and the record's age is then unknown.
constexpr int64_t kStateStaleMs = 3 * 60 * 1000;

// True means that the record cannot be taken as current, and StateError then holds the reason;
// false leaves StateError alone. Two of the messages quote Times.Written, so ShowTimes has to run
// first.
bool AgeUnknownOrOld(const TStatusSources& ASources, TStatusFacts& AFacts) {
  const String& stamp = AFacts.State.Written;
  int64_t written = 0;
  if (stamp.empty()) {
    AFacts.StateError = u"в файле нет времени его записи: свежесть файла не узнать";
    return true;
  }
  if (!StateStampMilliseconds(stamp, written)) {
    AFacts.StateError =
        u"время записи файла (" + stamp + u") не в UTC, так пишет его прежняя версия службы: свежесть файла не узнать";
    return true;
  }
  const int64_t age = ASources.UtcNow() - written;
  // The limit is 180000 ms in both directions and is itself still accepted. A record 200000 ms old
  // is stale, while one stamped 10 seconds ahead of the clock has the age -10000 and passes as
  // fresh.
  if (age > kStateStaleMs) {
    AFacts.StateError = u"файл записан в " + AFacts.Times.Written +
                        u", больше 3 минут назад, а служба обновляет его раз в минуту: она не отвечает";
    return true;
  }
  if (age < -kStateStaleMs) {
    AFacts.StateError = u"файл записан в " + AFacts.Times.Written +
                        u", позже, чем сейчас по часам компьютера (их перевели назад?): свежесть файла не узнать";
    return true;
  }
  return false;
}

// Times.Registers gets one entry per register in the order of State.Registers, so the same index
// serves both. The entries are appended, and a second call on the same facts would double them.
void ShowTimes(const TStatusSources& ASources, TStatusFacts& AFacts) {
  AFacts.Times.Written = ShownTime(AFacts.State.Written, ASources);
  AFacts.Times.Applied = ShownTime(AFacts.State.Applied, ASources);
  for (const TRegisterStateRecord& r : AFacts.State.Registers)
    AFacts.Times.Registers.push_back(
        {ShownTime(r.Since, ASources), ShownTime(r.LastErrorTime, ASources), NextTry(r, ASources)});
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
  // Set before the process and the age are checked: a record left by an earlier run still counts
  // as read, with StateError saying why it is not current and StateFresh left unset.
  AFacts.StateRead = true;
  ShowTimes(ASources, AFacts);
  const platform::TServiceStateResult& service = AFacts.Service;
  const String writer = u"файл записан процессом " + IntToString(AFacts.State.ProcessId);
  // The order of these tests matters. The first one takes out an unknown state and a service that
  // is not stopped but has process number 0, so the later branches compare real process numbers. A
  // stopped service passes on to its own message whatever its process number. If process 1200
  // wrote the record and the service runs as 1500, the last comparison reports an earlier run;
  // only matching numbers lead to the check of the age.
  if (!ServiceKnown(AFacts) || (service.State != platform::TServiceRunState::Stopped && service.ProcessId == 0))
    AFacts.StateError = writer + u", а процесс службы диспетчер служб не сообщает: текущий ли файл, не узнать";
  else if (service.State == platform::TServiceRunState::Stopped)
    AFacts.StateError = writer + u", а служба не работает: он остался от запуска, завершившегося сбоем";
  else if (ServiceProcessGone(AFacts))
    AFacts.StateError = writer + u", а процесса службы " + IntToString(service.ProcessId) +
                        u" больше нет: служба завершилась сбоем, хотя диспетчер служб считает её работающей";
  else if (service.ProcessId != AFacts.State.ProcessId)
    AFacts.StateError = writer + u", а службу выполняет процесс " + IntToString(service.ProcessId) +
                        u": он остался от прежнего запуска, завершившегося сбоем";
  else
    AFacts.StateFresh = !AgeUnknownOrOld(ASources, AFacts);
}

}  // namespace

// Each early return leaves the facts not yet gathered at their initial values, with StateError or
// SettingsError telling why the gathering stopped.
TStatusFacts GatherStatus(const TStatusSources& ASources) {
  TStatusFacts facts;
  facts.Service = ASources.State();
  if (facts.Service.Status == platform::TServiceQueryStatus::NotInstalled) {
    facts.StateError = u"служба не установлена";
    return facts;
  }
  // Asked before ReadState, whose test for a vanished service process relies on the answer. A
  // stopped service or process number 0 gives no process to ask about.
  if (ServiceKnown(facts) && facts.Service.State != platform::TServiceRunState::Stopped && facts.Service.ProcessId != 0)
    facts.ServiceProcess = ASources.ProcessLiveness(facts.Service.ProcessId);
  // The event and the recovery settings need only the service name, so they are fetched before the
  // path of the executable, and a failure there does not lose them.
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
  // Settings sections are kept out of Skipped, which is meant for sections that failed to become a
  // register.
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
  // With the log switched off neither branch runs: LogFile is still filled in, but no file is
  // opened and no error is set.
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
      // LogRead may already be true here, when the file opened but ReadLastStart raised; it is
      // taken back so that it does not contradict LogError.
      facts.LogRead = false;
      facts.LogError = ExceptionMessage(e);
    }
  }
  return facts;
}

String ShownTime(const String& AStamp, const TStatusSources& ASources) {
  int64_t utc = 0;
  if (!StateStampMilliseconds(AStamp, utc)) return AStamp;
  return LogTimeStamp(ASources.LocalTimeAt(utc));
}

String NextTry(const TRegisterStateRecord& ARegister, const TStatusSources& ASources) {
  if (ARegister.Phase != TLinkPhase::Retrying) return String();
  // Widened before the multiplication: 30 seconds give 30000 ms, and a 32-bit product would
  // overflow from 2147484 seconds on.
  const int64_t wait = int64_t{ARegister.RetryInSeconds} * 1000;
  int64_t since = 0;
  // The wait is added in UTC and only the sum is turned into local time, so a daylight saving
  // change during the wait shows correctly.
  if (StateStampMilliseconds(ARegister.Since, since)) return LogTimeStamp(ASources.LocalTimeAt(since + wait));
  // An older service's local time: counted on in local time, as it did.
  if (LogTimeMilliseconds(ARegister.Since, since)) return LogTimeStamp(since + wait);
  return String();
}

int RunStatus(bool AJson, TCfgOutput& AOutput, const TServiceControlManager& AManager) {
  // The temporary sources object lives until the call returns, which is as long as the other
  // overload uses it.
  return RunStatus(AJson, AOutput, TSystemSources(AManager));
}

int RunStatus(bool AJson, TCfgOutput& AOutput, const TStatusSources& ASources) {
  const TStatusFacts facts = GatherStatus(ASources);
  AOutput.Out(AJson ? StatusJson(facts) : StatusText(facts));
  return AllUp(facts) ? 0 : 1;
}
