/*
 * Turns the facts already gathered in a TStatusFacts into the text of the status report and
 * changes none of them. StatusText sets the order: the service and its process, its files and
 * recovery actions, then the settings, the state record, the log, the event log and last the
 * verdict. The section builders return whole lines with their line breaks, while RowText and
 * RecoveryText return pieces that their callers set into a line. What counts as starting, pending
 * or up is decided in StatusRows and the words for states come from StatusWords, so the sections
 * and the verdict rest on the same judgements.
 */
#include "StatusReport.h"

#include "CfgReport.h"
#include "StatusRows.h"
#include "StatusWords.h"
#include "identity/ServiceIdentity.h"
#include "settings/ServiceValues.h"

namespace {

// A register as the fresh state record has it, or why it holds none.
String RowText(const TStatusRow& ARow) {
  // State is null both for a register a starting service has not reached and for one it never took
  // up; Starting tells the two apart, so it is tested first.
  const TRegisterStateRecord* r = ARow.State;
  if (r == nullptr && ARow.Starting) return u"запускается, служба ещё не дошла до этого устройства";
  if (r == nullptr) return u"служба его не запускала: файл настроек с ним ещё не применён (tovrikcfg apply)";
  // Times is null when the record has no times entry beside this register. An empty set in its
  // place lets the code below test only for empty strings.
  static const TRegisterTimes kNoTimes;
  const TRegisterTimes& times = ARow.Times != nullptr ? *ARow.Times : kNoTimes;
  String text = LinkPhaseWords(r->Phase).Text;
  if (!times.Since.empty()) text += u" с " + times.Since;
  text += u", попыток запуска: " + IntToString(r->Attempts);
  if (!r->LastError.empty())
    text += u", последняя ошибка: " + r->LastError +
            (times.LastErrorTime.empty() ? String() : u" (" + times.LastErrorTime + u")");
  // The clock time of the next try is preferred. Without one the record's count is shown:
  // RetryInSeconds 30 gives "следующая попытка через 30 с ожидания".
  if (r->Phase == TLinkPhase::Retrying) {
    const String& next = times.NextTry;
    text += next.empty() ? u", следующая попытка через " + IntToString(r->RetryInSeconds) + u" с ожидания"
                         : u", следующая попытка: " + next;
  }
  text += u"; правила брандмауэра: " + RulesPhaseWords(r->Rules).Text;
  // The error text belongs to the failed phase only; under any other phase a RulesError in the
  // record is not shown.
  if (r->Rules == TRulesPhase::Failed && !r->RulesError.empty()) text += u": " + r->RulesError;
  // A row without a Device came from the state record alone: the service still has the register,
  // the settings file does not.
  if (ARow.Device == nullptr)
    text += u"; этого устройства уже нет в файле настроек, после перезапуска служба его не запустит";
  return text;
}

// The settings' registers and the sections the service skips.
String SettingsText(const TStatusFacts& AFacts) {
  String out = u"Устройств в настройках: " + IntToString(static_cast<long long>(AFacts.Devices.size())) + u"\n";
  for (const TPPPDevice& d : AFacts.Devices) out += u"  " + DeviceRow(d) + u"\n";
  // NoRegisterConfigured is also false when a section is skipped or the fresh record still holds a
  // register, so this hint appears only when there is truly nothing to run.
  if (NoRegisterConfigured(AFacts))
    out +=
        u"  (нет ни одной секции устройства: служба не запускает ни одной связи; добавьте устройство командой "
        u"tovrikcfg add-auto --com N)\n";
  if (!AFacts.Skipped.empty()) {
    out += u"Секций, которые служба пропускает: " + IntToString(static_cast<long long>(AFacts.Skipped.size())) + u"\n";
    for (const TSkippedSection& k : AFacts.Skipped) out += u"  [" + k.Section + u"] пропущена: " + k.Reason + u"\n";
  }
  return out;
}

// The state record and each register as it has it.
String StateText(const TStatusFacts& AFacts) {
  String out = u"Файл состояния: " + AFacts.StateFile;
  if (AFacts.StateRead && !AFacts.Times.Written.empty()) out += u", записан " + AFacts.Times.Written;
  // A record that was read but is not fresh still shows its time above, then "; " and the reason.
  // The String around the middle part is needed because two plain literals cannot be joined with
  // +.
  if (!AFacts.StateFresh)
    out += (AFacts.StateRead ? u"; " : u", ") + String(u"состояние устройств неизвестно: ") + AFacts.StateError;
  out += u"\n";
  if (AFacts.StateFresh && !AFacts.Times.Applied.empty())
    out += u"Настройки применены: " + AFacts.Times.Applied + u"\n";
  // Registers 3 and 5 give "COM3, COM5". PendingRegisters is also empty when the comparison cannot
  // be made, so a missing line here does not prove that the settings are applied.
  String pending;
  for (int32_t com : PendingRegisters(AFacts)) pending += (pending.empty() ? u"COM" : u", COM") + IntToString(com);
  if (!pending.empty())
    out += u"Изменения файла настроек не применены к устройствам " + pending + u"; применить: tovrikcfg apply\n";
  // A starting service may not have written its record yet.
  if (!AFacts.StateFresh && !ServiceStarting(AFacts)) return out;
  // With no fresh record the rows are the settings' registers alone, without State but with
  // Starting set, so RowText says of each that the service has not got to it yet.
  for (const TStatusRow& row : StatusRows(AFacts))
    out += u"  COM" + IntToString(row.ComNumber) + u": " + RowText(row) + u"\n";
  return out;
}

// What the log adds: the last start's time and version, a library that did
// not load and the documents the library refused.
String LogText(const TStatusFacts& AFacts) {
  String out = u"Журнал: " + AFacts.LogFile +
               (AFacts.Log ? u" (включён)" : u" (выключен, " + String(settings_key::kLog.Name) + u"=0)") + u"\n";
  if (!AFacts.Log) return out;
  // The order of these returns matters. A starting service without its banner is caught before
  // LastStart is looked at, or an earlier run would be shown as this one, or a missing record
  // reported while it is still to come.
  if (!AFacts.LogRead) return out + u"Не удалось прочитать журнал: " + AFacts.LogError + u"\n";
  if (BannerNotYetWritten(AFacts)) return out + u"Служба запускается, записи об этом запуске в журнале ещё нет\n";
  if (!AFacts.LastStart.Found) return out + u"В журнале нет записи о запуске службы\n";
  out += u"Последний запуск по журналу: " + AFacts.LastStart.Time;
  if (!AFacts.LastStart.Version.empty()) out += u", версия " + AFacts.LastStart.Version;
  out += u"\n";
  // These errors are shown even if a stop banner followed that start. LibraryNotLoaded, which the
  // verdict uses, leaves such a start out.
  if (!AFacts.LastStart.LibraryErrors.empty()) {
    out += u"  Сетевая библиотека не загружена, запуск не удался:\n";
    for (const String& e : AFacts.LastStart.LibraryErrors) out += u"    " + e + u"\n";
  }
  // Only a refusal is told here, with the document the library refused; other outcomes are left to
  // the state record's rows.
  for (const TRegisterStart& r : AFacts.LastStart.Registers)
    if (r.Outcome == TLinkOutcome::Refused)
      out += u"  COM" + IntToString(r.ComNumber) +
             u": библиотека отказала в инициализации связи (varnok initialization error), документ связи: " +
             r.Document + u"\n";
  if (AFacts.LastStart.StopBanner)
    out += u"Служба остановлена после этого запуска в " + AFacts.LastStart.StopTime + u"\n";
  return out;
}

String EventText(const platform::TEventLogReadResult& AEvent) {
  switch (AEvent.Status) {
    case platform::TEventLogReadStatus::Found:
      return u"Журнал событий, последний запуск: " + AEvent.Entry.Time + u", " +
             EventTypeWords(AEvent.Entry.EventType).Text + u": " + AEvent.Entry.Text + u"\n";
    case platform::TEventLogReadStatus::NotFound:
      return u"Журнал событий: записей службы о запуске нет\n";
    // Leaves the switch for the return below it, which also serves a status outside the listed
    // ones, so that every path returns a text.
    case platform::TEventLogReadStatus::Unavailable:
      break;
  }
  return u"Журнал событий недоступен" + (AEvent.Error.empty() ? String() : u": " + AEvent.Error) + u"\n";
}

// Names the first reason that keeps AllUp from being true, from the most basic to the most
// particular. Each condition AllUp tests has its own line here, so a condition added there needs
// one here too, or the last return will blame skipped sections that do not exist.
String Verdict(const TStatusFacts& AFacts) {
  if (AllUp(AFacts)) return u"Итог: служба работает, все устройства запущены\n";
  // Tested before the reported state, because the service manager may still call the service
  // running after its process has ended.
  if (ServiceProcessGone(AFacts))
    return u"Итог: служба не работает: её процесс " + IntToString(AFacts.Service.ProcessId) + u" завершился\n";
  // StartPending is not Running, so without this line the next test would call a starting service
  // not working.
  if (ServiceStarting(AFacts)) return u"Итог: служба запускается\n";
  if (!ServiceKnown(AFacts) || AFacts.Service.State != platform::TServiceRunState::Running)
    return u"Итог: служба не работает\n";
  if (!AFacts.SettingsError.empty() || AFacts.Executable.empty()) return u"Итог: файл настроек службы не прочитан\n";
  // Comes before the registers, since a library that did not load explains why none of them is up.
  if (LibraryNotLoaded(AFacts)) return u"Итог: сетевая библиотека не загружена\n";
  // Comes before the freshness test: with no register to run, an unknown state of registers would
  // be the lesser reason.
  if (NoRegisterConfigured(AFacts)) return u"Итог: в файле настроек нет ни одного устройства, связь не запущена\n";
  if (!AFacts.StateFresh) return u"Итог: состояние устройств неизвестно: " + AFacts.StateError + u"\n";
  String down;
  // A row without a State counts as down too. With COM3 up and COM4 and COM7 not, the text is
  // "COM4, COM7".
  for (const TStatusRow& row : StatusRows(AFacts))
    if (!RowUp(row)) down += (down.empty() ? u"COM" : u", COM") + IntToString(row.ComNumber);
  if (!down.empty()) return u"Итог: не запущены устройства " + down + u"\n";
  // Every other reason has been ruled out by now, so Skipped holds at least one section and the
  // list is not empty.
  String skipped;
  for (const TSkippedSection& k : AFacts.Skipped) skipped += (skipped.empty() ? u"[" : u", [") + k.Section + u"]";
  return u"Итог: служба пропускает секции файла настроек: " + skipped + u"\n";
}

}  // namespace

String RecoveryText(const platform::TServiceRecoveryResult& ARecovery) {
  if (ARecovery.Status != platform::TServiceQueryStatus::Found) return u"диспетчер служб их не сообщает";
  // The service manager takes the actions in order and repeats the last for all later failures,
  // hence its own wording. Restart after 5000 ms, restart after 60000 ms and no action read "при
  // 1-м сбое: перезапуск через 5 с, при 2-м сбое: перезапуск через 60 с, при следующих: ничего". A
  // single action holds for every failure and gets no prefix.
  const std::vector<platform::TRecoveryAction>& a = ARecovery.Recovery.Actions;
  if (a.empty()) return u"не заданы, служба после сбоя не перезапускается";
  String out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += u", ";
    if (i + 1 == a.size() && i > 0)
      out += u"при следующих: ";
    else if (a.size() > 1)
      out += u"при " + IntToString(static_cast<long long>(i + 1)) + u"-м сбое: ";
    out += RecoveryActionWords(a[i]).Text;
  }
  out += u"; счёт сбоев начинается заново через " +
         IntToString(static_cast<long long>(ARecovery.Recovery.ResetPeriodSeconds)) + u" с без сбоев";
  if (ARecovery.Recovery.OnNonCrashFailures) out += u"; сбоем считается и неудачный запуск";
  return out;
}

String StatusText(const TStatusFacts& AFacts) {
  String out = u"Служба " + String(service_identity::kServiceName) + u": " + ServiceStateWords(AFacts.Service).Text;
  // A process number of 0 means there is no process to name, as for a stopped service.
  if (ServiceKnown(AFacts) && AFacts.Service.ProcessId != 0)
    out += u", процесс " + IntToString(AFacts.Service.ProcessId);
  out += u"\n";
  if (ServiceProcessGone(AFacts))
    out += u"Процесса " + IntToString(AFacts.Service.ProcessId) +
           u" нет: служба завершилась сбоем, хотя диспетчер служб считает её работающей\n";
  // A service that is not installed has no files, state or log to tell of, so only the verdict
  // follows.
  if (AFacts.Service.Status == platform::TServiceQueryStatus::NotInstalled) return out + Verdict(AFacts);
  if (AFacts.Executable.empty()) {
    out += u"Исполняемый файл службы узнать не удалось\n";
  } else {
    out += u"Исполняемый файл: " + AFacts.Executable + u"\n";
    out += u"Файл настроек: " + AFacts.SettingsFile + u"\n";
  }
  // Without a service manager there is nothing to ask about recovery actions either.
  if (AFacts.Service.Status != platform::TServiceQueryStatus::Unavailable)
    out += u"Действия при сбое: " + RecoveryText(AFacts.Recovery) + u"\n";
  if (!AFacts.SettingsError.empty()) out += u"Не удалось прочитать файл настроек: " + AFacts.SettingsError + u"\n";
  // The settings and log sections need the settings file to have been read, the log's because its
  // on or off comes from there. The state section needs only the executable's path to be known, so
  // an unreadable settings file does not hide what the service last published.
  if (!AFacts.Executable.empty() && AFacts.SettingsError.empty()) out += SettingsText(AFacts);
  if (!AFacts.Executable.empty()) out += StateText(AFacts);
  if (!AFacts.Executable.empty() && AFacts.SettingsError.empty()) out += LogText(AFacts);
  // The event log and the verdict do not depend on the service's files and close the report
  // whatever failed above.
  return out + EventText(AFacts.Event) + Verdict(AFacts);
}
