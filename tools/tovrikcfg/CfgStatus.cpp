#include "CfgStatus.h"

#include "CfgReport.h"
#include "JsonText.h"
#include "LogTime.h"
#include "platform/exception.h"
#include "platform/path_split.h"
#include "settings/PPPServiceSettings.h"

namespace {

const char16_t kServiceName[] = u"tovrikservice";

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
    // The start handler reports its outcome with event ID 1.
    return platform::ReadNewestEvent(kServiceName, 1);
  }
  platform::TLocalTime Now() const override { return platform::ReadLocalClock(); }

 private:
  const TServiceControlManager& FManager;
};

// The service manager answered at all.
bool Known(const TServiceStatus& S) { return S.Service.Status == platform::TServiceQueryStatus::Found; }

String StateName(const TServiceStatus& S) {
  switch (S.Service.Status) {
    case platform::TServiceQueryStatus::NotInstalled:
      return u"not installed";
    case platform::TServiceQueryStatus::Found:
      break;
    default:
      return u"unknown";
  }
  switch (S.Service.State) {
    case platform::TServiceRunState::Stopped:
      return u"stopped";
    case platform::TServiceRunState::StartPending:
      return u"start pending";
    case platform::TServiceRunState::StopPending:
      return u"stop pending";
    case platform::TServiceRunState::Running:
      return u"running";
    case platform::TServiceRunState::ContinuePending:
      return u"continue pending";
    case platform::TServiceRunState::PausePending:
      return u"pause pending";
    case platform::TServiceRunState::Paused:
      return u"paused";
  }
  return u"unknown";
}

String StateText(const TServiceStatus& S) {
  switch (S.Service.Status) {
    case platform::TServiceQueryStatus::NotInstalled:
      return u"не установлена";
    case platform::TServiceQueryStatus::AccessDenied:
      return u"нет прав на запрос её состояния у диспетчера служб";
    case platform::TServiceQueryStatus::Unavailable:
      return u"диспетчер служб недоступен";
    case platform::TServiceQueryStatus::Found:
      break;
  }
  switch (S.Service.State) {
    case platform::TServiceRunState::Stopped:
      return u"остановлена";
    case platform::TServiceRunState::StartPending:
      return u"запускается";
    case platform::TServiceRunState::StopPending:
      return u"останавливается";
    case platform::TServiceRunState::Running:
      return u"работает";
    case platform::TServiceRunState::ContinuePending:
      return u"продолжает работу после паузы";
    case platform::TServiceRunState::PausePending:
      return u"приостанавливается";
    case platform::TServiceRunState::Paused:
      return u"приостановлена";
  }
  return String();
}

bool ServiceStarting(const TServiceStatus& S) {
  return Known(S) && S.Service.State == platform::TServiceRunState::StartPending;
}

// The service is starting and has not yet written this start's banner: what
// the log shows is the run before.
bool BannerNotYetWritten(const TServiceStatus& S) {
  return ServiceStarting(S) && (!S.LastStart.Found || S.LastStart.StopBanner);
}

// One register: as the settings give it, and as its last start went.
struct TRow {
  int32_t ComNumber = 0;
  const TPPPDevice* Device = nullptr;     // null: not in the settings any more
  const TRegisterStart* Start = nullptr;  // null: not in the last start
  bool Starting = false;                  // its start is still under way
};

std::vector<TRow> Rows(const TServiceStatus& S) {
  std::vector<TRow> rows;
  const bool earlierRun = BannerNotYetWritten(S);
  // Start lines missing from a start that no stop banner ended: the service
  // is still at them, unless it is known to run (the register came later).
  const bool startUnderWay = ServiceStarting(S) || (!Known(S) && S.LastStart.Found && !S.LastStart.StopBanner);
  for (const TPPPDevice& d : S.Devices) {
    TRow row;
    row.ComNumber = d.ComNumber;
    row.Device = &d;
    if (!earlierRun)
      for (const TRegisterStart& r : S.LastStart.Registers)
        if (r.ComNumber == d.ComNumber) row.Start = &r;
    row.Starting = row.Start == nullptr ? startUnderWay : row.Start->Outcome == TLinkOutcome::Starting;
    rows.push_back(row);
  }
  if (earlierRun) return rows;
  for (const TRegisterStart& r : S.LastStart.Registers) {
    bool listed = false;
    for (const TRow& row : rows) listed = listed || row.ComNumber == r.ComNumber;
    if (!listed) {
      TRow row;
      row.ComNumber = r.ComNumber;
      row.Start = &r;
      row.Starting = r.Outcome == TLinkOutcome::Starting;
      rows.push_back(row);
    }
  }
  return rows;
}

// The last run error is older than 5 minutes by the local clock. A stamp that
// cannot be read, or one ahead of the clock, is taken as recent.
bool RunErrorsForgiven(const TRegisterStart& R, const platform::TLocalTime& Now) {
  int64_t last = 0;
  return LogTimeMilliseconds(R.LastRunErrorTime, last) && LocalTimeMilliseconds(Now) - last > kRunErrorForgivenAfterMs;
}

bool RowUp(const TRow& Row, const TServiceStatus& S) {
  if (Row.Start == nullptr) return false;
  return Row.Start->Outcome == TLinkOutcome::Started ||
         (Row.Start->Outcome == TLinkOutcome::RunErrors && RunErrorsForgiven(*Row.Start, S.Now));
}

String OutcomeName(const TRow& Row) {
  if (Row.Start == nullptr) return Row.Starting ? u"starting" : u"not started";
  switch (Row.Start->Outcome) {
    case TLinkOutcome::Starting:
      return u"starting";
    case TLinkOutcome::Started:
      return u"started";
    case TLinkOutcome::Refused:
      return u"refused";
    case TLinkOutcome::RunErrors:
      return u"run errors";
    case TLinkOutcome::Stopped:
      return u"stopped";
  }
  return String();
}

String OutcomeText(const TRow& Row, const TServiceStatus& S) {
  const TRegisterStart* r = Row.Start;
  if (r == nullptr && Row.Starting) return u"запускается, служба ещё не дошла до этого устройства";
  if (r == nullptr)
    return u"не запускалось при последнем запуске службы (служба прочитает файл настроек при следующем запуске)";
  String text;
  switch (r->Outcome) {
    case TLinkOutcome::Starting:
      text = u"запускается, поток связи ещё не начал работу";
      break;
    case TLinkOutcome::Started:
      text = u"связь запущена (поток " + r->Thread + u")";
      break;
    case TLinkOutcome::Refused:
      text = u"библиотека отказала в инициализации связи (varnok initialization error), документ связи: " + r->Document;
      break;
    case TLinkOutcome::RunErrors:
      text = u"связь запущена (поток " + r->Thread + u"), ошибок работы: " + IntToString(r->RunErrors) +
             u", последняя: " + r->LastRunError +
             (RunErrorsForgiven(*r, S.Now) ? u"; с последней ошибки прошло больше 5 минут, связь считается работающей"
                                           : u"; с последней ошибки не прошло 5 минут, связь не считается работающей");
      break;
    case TLinkOutcome::Stopped:
      text = u"остановлено в " + r->StopTime;
      break;
  }
  if (r->Outcome == TLinkOutcome::Stopped && r->RunErrors > 0)
    text += u"; ошибок работы: " + IntToString(r->RunErrors) + u", последняя: " + r->LastRunError;
  if (Row.Device == nullptr) text += u" (этого устройства уже нет в файле настроек)";
  return text;
}

String DeviceText(const TPPPDevice& D) {
  return u"COM" + IntToString(D.ComNumber) + u" TCPPort=" + IntToString(D.TCPPort) + u" TCPPortKKT=" +
         IntToString(D.TCPPortKKT) + u" SocksPort=" + IntToString(D.SocksPort) + u" IP=" + D.IP + u" IPKKT=" + D.IPKKT +
         u" DNS=" + D.DNS;
}

String EventTypeName(uint16_t Type) {
  switch (Type) {
    case 1:
      return u"error";
    case 2:
      return u"warning";
    case 4:
      return u"information";
    default:
      return IntToString(Type);
  }
}

String EventTypeText(uint16_t Type) {
  switch (Type) {
    case 1:
      return u"ошибка";
    case 2:
      return u"предупреждение";
    case 4:
      return u"сведения";
    default:
      return u"тип " + IntToString(Type);
  }
}

void Member(String& Out, const char16_t* Key, const String& Value) {
  Out += u'"';
  Out += Key;
  Out += u"\":";
  AppendJsonString(Out, Value);
}
void MemberRaw(String& Out, const char16_t* Key, const String& Raw) {
  Out += u'"';
  Out += Key;
  Out += u"\":";
  Out += Raw;
}
String JsonBool(bool Value) { return Value ? u"true" : u"false"; }
String JsonText(const String& Value) {
  String out;
  AppendJsonString(out, Value);
  return out;
}
String JsonTextOrNull(const String& Value) { return Value.empty() ? String(u"null") : JsonText(Value); }

}  // namespace

String ServiceLogPath(const String& Executable, const String& LogFile) {
  const platform::TPathParts parts = platform::SplitPath(LogFile);
  if (!parts.Folder.empty()) return LogFile;
  return platform::FileInFolderOf(Executable, parts.Name, platform::TFolderCut::DropColon);
}

TServiceStatus GatherStatus(const TStatusSources& Sources) {
  TServiceStatus S;
  S.Service = Sources.State();
  S.Now = Sources.Now();
  if (S.Service.Status == platform::TServiceQueryStatus::NotInstalled) return S;
  S.Event = Sources.LastStartEvent();
  S.Recovery = Sources.Recovery();
  const platform::TServiceQueryResult binary = Sources.BinaryPath();
  if (binary.Status != platform::TServiceQueryStatus::Found) return S;
  S.Executable = Dequote(binary.BinaryPath, u"\"");
  // The service reads the file beside its executable.
  S.SettingsFile = platform::FileInFolderOf(S.Executable, u"tovriksvc.ini", platform::TFolderCut::DropColon);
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
    S.LogError =
        u"путь журнала относительный, служба отсчитывает его от своей рабочей папки; укажите в LogFile полный путь";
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

bool AllUp(const TServiceStatus& S) {
  if (!Known(S) || S.Service.State != platform::TServiceRunState::Running) return false;
  if (!S.SettingsError.empty() || !S.Log || !S.LogRead || !S.LastStart.Found || S.LastStart.StopBanner) return false;
  if (!S.LastStart.LibraryErrors.empty() || !S.Skipped.empty()) return false;
  for (const TRow& row : Rows(S))
    if (!RowUp(row, S)) return false;
  return true;
}

namespace {

// The settings' registers and the log's account of the last start.
String LogText(const TServiceStatus& S) {
  String out = u"Устройств в настройках: " + IntToString(static_cast<long long>(S.Devices.size())) + u"\n";
  for (const TPPPDevice& d : S.Devices) out += u"  " + DeviceText(d) + u"\n";
  if (!S.Skipped.empty()) {
    out += u"Секций, которые служба пропускает: " + IntToString(static_cast<long long>(S.Skipped.size())) + u"\n";
    for (const TSkippedSection& k : S.Skipped) out += u"  [" + k.Section + u"] пропущена: " + k.Reason + u"\n";
  }
  out += u"Журнал: " + S.LogFile + (S.Log ? u" (включён)" : u" (выключен, Log=0)") + u"\n";
  if (!S.Log)
    return out + u"Исход запуска устройств неизвестен: журнал выключен (включите Log=1 и перезапустите службу)\n";
  if (!S.LogRead) return out + u"Не удалось прочитать журнал: " + S.LogError + u"\n";
  const bool earlierRun = BannerNotYetWritten(S);
  if (!S.LastStart.Found && !earlierRun) return out + u"В журнале нет записи о запуске службы\n";
  if (earlierRun) {
    out += u"Служба запускается, записи об этом запуске в журнале ещё нет\n";
  } else {
    out += u"Последний запуск по журналу: " + S.LastStart.Time;
    if (!S.LastStart.Version.empty()) out += u", версия " + S.LastStart.Version;
    out += u"\n";
  }
  if (!earlierRun && !S.LastStart.LibraryErrors.empty()) {
    out += u"  Сетевая библиотека не загружена, запуск не удался:\n";
    for (const String& e : S.LastStart.LibraryErrors) out += u"    " + e + u"\n";
  }
  for (const TRow& row : Rows(S)) out += u"  COM" + IntToString(row.ComNumber) + u": " + OutcomeText(row, S) + u"\n";
  if (!earlierRun && S.LastStart.StopBanner)
    out += u"Служба остановлена после этого запуска в " + S.LastStart.StopTime + u"\n";
  return out;
}

String Verdict(const TServiceStatus& S) {
  if (AllUp(S)) return u"Итог: служба работает, все устройства запущены\n";
  if (ServiceStarting(S)) return u"Итог: служба запускается\n";
  if (!Known(S) || S.Service.State != platform::TServiceRunState::Running || S.LastStart.StopBanner)
    return u"Итог: служба не работает\n";
  if (!S.SettingsError.empty() || S.Executable.empty()) return u"Итог: файл настроек службы не прочитан\n";
  if (!S.Log || !S.LogRead || !S.LastStart.Found) return u"Итог: исход запуска устройств неизвестен\n";
  if (!S.LastStart.LibraryErrors.empty()) return u"Итог: сетевая библиотека не загружена\n";
  String down;
  for (const TRow& row : Rows(S))
    if (!RowUp(row, S)) down += (down.empty() ? u"COM" : u", COM") + IntToString(row.ComNumber);
  if (!down.empty()) return u"Итог: не запущены устройства " + down + u"\n";
  String skipped;
  for (const TSkippedSection& k : S.Skipped) skipped += (skipped.empty() ? u"[" : u", [") + k.Section + u"]";
  return u"Итог: служба пропускает секции файла настроек: " + skipped + u"\n";
}

}  // namespace

namespace {

String DelayText(uint32_t AMs) {
  return AMs % 1000 == 0 ? IntToString(static_cast<long long>(AMs / 1000)) + u" с"
                         : IntToString(static_cast<long long>(AMs)) + u" мс";
}

String ActionText(const platform::TRecoveryAction& A) {
  switch (A.Type) {
    case platform::TRecoveryActionType::Restart:
      return u"перезапуск через " + DelayText(A.DelayMs);
    case platform::TRecoveryActionType::Reboot:
      return u"перезагрузка компьютера через " + DelayText(A.DelayMs);
    case platform::TRecoveryActionType::RunCommand:
      return u"запуск команды через " + DelayText(A.DelayMs);
    case platform::TRecoveryActionType::None:
      break;
  }
  return u"ничего";
}

const char16_t* ActionName(platform::TRecoveryActionType T) {
  switch (T) {
    case platform::TRecoveryActionType::Restart:
      return u"restart";
    case platform::TRecoveryActionType::Reboot:
      return u"reboot";
    case platform::TRecoveryActionType::RunCommand:
      return u"run command";
    case platform::TRecoveryActionType::None:
      break;
  }
  return u"none";
}

}  // namespace

String RecoveryText(const platform::TServiceRecoveryResult& R) {
  if (R.Status != platform::TServiceQueryStatus::Found) return u"диспетчер служб их не сообщает";
  const std::vector<platform::TRecoveryAction>& a = R.Recovery.Actions;
  if (a.empty()) return u"не заданы, служба после сбоя не перезапускается";
  String out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += u", ";
    if (i + 1 == a.size() && i > 0)
      out += u"при следующих: ";
    else if (a.size() > 1)
      out += u"при " + IntToString(static_cast<long long>(i + 1)) + u"-м сбое: ";
    out += ActionText(a[i]);
  }
  out += u"; счёт сбоев начинается заново через " + IntToString(static_cast<long long>(R.Recovery.ResetPeriodSeconds)) +
         u" с без сбоев";
  if (R.Recovery.OnNonCrashFailures) out += u"; сбоем считается и неудачный запуск";
  return out;
}

String StatusText(const TServiceStatus& S) {
  String out = u"Служба tovrikservice: " + StateText(S);
  if (Known(S) && S.Service.ProcessId != 0) out += u", процесс " + IntToString(S.Service.ProcessId);
  out += u"\n";
  if (S.Service.Status == platform::TServiceQueryStatus::NotInstalled) return out + Verdict(S);
  if (S.Executable.empty()) {
    out += u"Исполняемый файл службы узнать не удалось\n";
  } else {
    out += u"Исполняемый файл: " + S.Executable + u"\n";
    out += u"Файл настроек: " + S.SettingsFile + u"\n";
  }
  // Without a service manager there is nothing to ask about recovery actions either.
  if (S.Service.Status != platform::TServiceQueryStatus::Unavailable)
    out += u"Действия при сбое: " + RecoveryText(S.Recovery) + u"\n";
  if (!S.SettingsError.empty()) out += u"Не удалось прочитать файл настроек: " + S.SettingsError + u"\n";
  if (!S.Executable.empty() && S.SettingsError.empty()) out += LogText(S);

  switch (S.Event.Status) {
    case platform::TEventLogReadStatus::Found:
      out += u"Журнал событий, последний запуск: " + S.Event.Entry.Time + u", " +
             EventTypeText(S.Event.Entry.EventType) + u": " + S.Event.Entry.Text + u"\n";
      break;
    case platform::TEventLogReadStatus::NotFound:
      out += u"Журнал событий: записей службы о запуске нет\n";
      break;
    case platform::TEventLogReadStatus::Unavailable:
      out += u"Журнал событий недоступен" + (S.Event.Error.empty() ? String() : u": " + S.Event.Error) + u"\n";
      break;
  }
  return out + Verdict(S);
}

String StatusJson(const TServiceStatus& S) {
  String out = u"{";
  Member(out, u"Service", kServiceName);
  out += u',';
  Member(out, u"State", StateName(S));
  out += u',';
  MemberRaw(out, u"ProcessId", Known(S) && S.Service.ProcessId != 0 ? IntToString(S.Service.ProcessId) : u"null");
  out += u',';
  MemberRaw(out, u"Executable", JsonTextOrNull(S.Executable));
  out += u',';
  MemberRaw(out, u"SettingsFile", JsonTextOrNull(S.SettingsFile));
  out += u",\"Recovery\":";
  if (S.Recovery.Status != platform::TServiceQueryStatus::Found) {
    out += u"null";
  } else {
    out += u"{\"ResetPeriodSeconds\":" + IntToString(static_cast<long long>(S.Recovery.Recovery.ResetPeriodSeconds)) +
           u",\"Actions\":[";
    bool firstAction = true;
    for (const platform::TRecoveryAction& a : S.Recovery.Recovery.Actions) {
      if (!firstAction) out += u',';
      firstAction = false;
      out += u'{';
      Member(out, u"Type", ActionName(a.Type));
      out += u",\"DelayMs\":" + IntToString(static_cast<long long>(a.DelayMs)) + u'}';
    }
    out += u"],";
    MemberRaw(out, u"OnNonCrashFailures", JsonBool(S.Recovery.Recovery.OnNonCrashFailures));
    out += u'}';
  }
  out += u',';
  MemberRaw(out, u"SettingsError", JsonTextOrNull(S.SettingsError));
  out += u',';
  MemberRaw(out, u"Log", JsonBool(S.Log));
  out += u',';
  MemberRaw(out, u"LogFile", JsonTextOrNull(S.LogFile));
  out += u',';
  MemberRaw(out, u"LogError", JsonTextOrNull(S.LogError));
  out += u",\"Devices\":[";
  bool first = true;
  for (const TPPPDevice& d : S.Devices) {
    if (!first) out += u',';
    first = false;
    out += u"{\"ComNumber\":" + IntToString(d.ComNumber) + u",\"TCPPort\":" + IntToString(d.TCPPort) +
           u",\"TCPPortKKT\":" + IntToString(d.TCPPortKKT) + u",\"SocksPort\":" + IntToString(d.SocksPort) + u',';
    Member(out, u"IP", d.IP);
    out += u',';
    Member(out, u"IPKKT", d.IPKKT);
    out += u',';
    Member(out, u"DNS", d.DNS);
    out += u'}';
  }
  out += u"],\"LastStart\":";
  if (!S.LastStart.Found) {
    out += u"null";
  } else {
    out += u'{';
    Member(out, u"Time", S.LastStart.Time);
    out += u',';
    Member(out, u"Version", S.LastStart.Version);
    out += u",\"LibraryErrors\":[";
    first = true;
    for (const String& e : S.LastStart.LibraryErrors) {
      if (!first) out += u',';
      first = false;
      AppendJsonString(out, e);
    }
    out += u"],\"Registers\":[";
    first = true;
    for (const TRow& row : Rows(S)) {
      if (!first) out += u',';
      first = false;
      const TRegisterStart* r = row.Start;
      out += u"{\"ComNumber\":" + IntToString(row.ComNumber) + u',';
      Member(out, u"Outcome", OutcomeName(row));
      out += u',';
      MemberRaw(out, u"InSettings", JsonBool(row.Device != nullptr));
      out += u',';
      MemberRaw(out, u"Thread", r != nullptr ? JsonTextOrNull(r->Thread) : u"null");
      out += u',';
      MemberRaw(out, u"Document", r != nullptr ? JsonTextOrNull(r->Document) : u"null");
      out += u',';
      MemberRaw(out, u"RunErrors", IntToString(r != nullptr ? r->RunErrors : 0));
      out += u',';
      MemberRaw(out, u"LastRunError", r != nullptr ? JsonTextOrNull(r->LastRunError) : u"null");
      out += u',';
      MemberRaw(out, u"StopTime", r != nullptr ? JsonTextOrNull(r->StopTime) : u"null");
      out += u',';
      MemberRaw(out, u"LastRunErrorTime", r != nullptr ? JsonTextOrNull(r->LastRunErrorTime) : u"null");
      out += u',';
      MemberRaw(out, u"Starting", JsonBool(row.Starting));
      out += u',';
      MemberRaw(out, u"Up", JsonBool(RowUp(row, S)));
      out += u'}';
    }
    out += u"],";
    MemberRaw(out, u"StopTime", S.LastStart.StopBanner ? JsonText(S.LastStart.StopTime) : u"null");
    out += u'}';
  }
  out += u",\"EventLog\":{";
  switch (S.Event.Status) {
    case platform::TEventLogReadStatus::Found:
      Member(out, u"Status", u"found");
      out += u',';
      Member(out, u"Type", EventTypeName(S.Event.Entry.EventType));
      out += u',';
      Member(out, u"Time", S.Event.Entry.Time);
      out += u',';
      Member(out, u"Text", S.Event.Entry.Text);
      break;
    case platform::TEventLogReadStatus::NotFound:
      Member(out, u"Status", u"not found");
      break;
    case platform::TEventLogReadStatus::Unavailable:
      Member(out, u"Status", u"unavailable");
      out += u',';
      MemberRaw(out, u"Error", JsonTextOrNull(S.Event.Error));
      break;
  }
  out += u"},";
  bool starting = ServiceStarting(S);
  for (const TRow& row : Rows(S)) starting = starting || row.Starting;
  MemberRaw(out, u"Starting", JsonBool(starting));
  out += u",\"SkippedSections\":[";
  first = true;
  for (const TSkippedSection& k : S.Skipped) {
    if (!first) out += u',';
    first = false;
    out += u'{';
    Member(out, u"Section", k.Section);
    out += u',';
    Member(out, u"Reason", k.Reason);
    out += u'}';
  }
  out += u"],";
  MemberRaw(out, u"Up", JsonBool(AllUp(S)));
  out += u"}\n";
  return out;
}

int RunStatus(bool Json, TCfgOutput& Output, const TServiceControlManager& Manager) {
  return RunStatus(Json, Output, TSystemSources(Manager));
}

int RunStatus(bool Json, TCfgOutput& Output, const TStatusSources& Sources) {
  const TServiceStatus status = GatherStatus(Sources);
  Output.Out(Json ? StatusJson(status) : StatusText(status));
  return AllUp(status) ? 0 : 1;
}
