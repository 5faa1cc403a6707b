/*
 * Gets a running service to read its settings file again and reports what came of it. ApplyChange
 * and RunApply query the service's state, answer for a stopped service themselves and hand the
 * rest to Tell. Tell waits out a start, notes the apply serial already in the state file, sends
 * the control and polls that file for a higher serial. The serial has to be noted before the
 * control goes out, or a quick apply could pass for the old one. The result returns as a TTelling,
 * which each caller words in its own way and turns into an exit status.
 */
#include "CfgApply.h"

#include <algorithm>

#include "CfgCheck.h"
#include "CfgSettingsBytes.h"
#include "CfgText.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/service_paths.h"
#include "settings/LinkStateRecord.h"
#include "settings/PPPServiceSettings.h"

namespace {

using platform::TProcessLiveness;
using platform::TServiceControlStatus;
using platform::TServiceQueryStatus;
using platform::TServiceRunState;
using platform::TServiceStateResult;
using service_identity::kServiceName;

const char16_t kApplied[] = u"Изменения применены к работающей службе.\n";

// Words a control that was not sent. Statuses without a text of their own leave the switch for the
// last return, which adds the manager's error when there is one.
String Reason(const platform::TServiceControlResult& AResult) {
  const String service = kServiceName;
  switch (AResult.Status) {
    case TServiceControlStatus::AccessDenied:
      return u"нет прав на управление службой " + service + u": запустите tovrikcfg от имени администратора";
    case TServiceControlStatus::NotAccepted:
      return u"служба не приняла команду: " + AResult.Error;
    case TServiceControlStatus::NotInstalled:
      return u"служба " + service + u" не установлена";
    case TServiceControlStatus::NotRunning:
      return u"служба " + service + u" не работает";
    case TServiceControlStatus::Unavailable:
    case TServiceControlStatus::Sent:
      break;
  }
  return AResult.Error.empty() ? String(u"диспетчер служб недоступен") : u"диспетчер служб: " + AResult.Error;
}

String ProcessGone(uint32_t AProcessId) {
  return u"процесса службы " + IntToString(AProcessId) +
         u" нет: служба завершилась сбоем, хотя диспетчер служб считает её работающей";
}

bool Starting(const TServiceStateResult& AState) {
  return AState.Status == TServiceQueryStatus::Found && AState.State == TServiceRunState::StartPending;
}

// The process the service manager names has ended.
bool Gone(const TApplySources& ASources, const TServiceStateResult& AState) {
  // A process id of 0 names no process, so it is not looked up. Only the answer Ended counts as
  // gone; an uncertain answer lets the caller carry on.
  return AState.Status == TServiceQueryStatus::Found && AState.ProcessId != 0 &&
         ASources.Control.ProcessLiveness(AState.ProcessId) == TProcessLiveness::Ended;
}

// The service's state record; false with why when there is none to read.
bool ReadRecord(const TApplySources& ASources, TServiceStateRecord& ARecord, String& AWhy) {
  std::string bytes;
  try {
    // A false return is worded as a missing file and an exception as a failed read. Both only fill
    // AWhy, so AwaitRecord can try again at its next poll.
    if (!ASources.Files.ReadWholeFile(ASources.StateFile, bytes)) {
      AWhy = u"файла состояния службы " + ASources.StateFile + u" нет";
      return false;
    }
  } catch (const std::exception& e) {
    AWhy = u"не удалось прочитать файл состояния службы: " + FileErrorText(ExceptionMessage(e));
    return false;
  }
  if (!ReadStateRecord(bytes, ARecord)) {
    AWhy = u"в файле состояния службы " + ASources.StateFile + u" нет её записи";
    return false;
  }
  return true;
}

enum class TTold {
  Recorded,      // the service recorded the apply: Outcome
  NotRunning,    // stopped, before the control or since
  NotInstalled,  // no such service
  NotSent,       // the control was not sent or not taken: Reason
  NotConfirmed,  // sent, but its apply not seen: Reason
};

// Starts as NotSent, so an early return that fills only Reason already reports a control that
// never went out.
struct TTelling {
  TTold Told = TTold::NotSent;
  String Reason;
  TApplyOutcome Outcome;
};

// Waits, bounded, while the service starts: a control would be refused until it runs.
void AwaitStart(TCfgOutput& AOutput, const TApplySources& ASources, TServiceStateResult& AState, TTelling& ATelling) {
  const String service = kServiceName;
  AOutput.Out(u"Служба " + service +
              u" запускается; изменения будут отправлены ей, когда она запустится (ожидание до " +
              IntToString(kStartWaitMs / 1000) + u" с)\n");
  const int64_t until = ASources.Clock.SteadyMilliseconds() + kStartWaitMs;
  // The state is refreshed in the caller's variable. A start that ends in a stop leaves the loop
  // without a Reason, and Tell then judges the last state.
  while (Starting(AState)) {
    // A start whose process has gone never ends.
    if (Gone(ASources, AState)) return;
    // Only this timeout fills Reason, which makes Tell return without sending anything.
    if (ASources.Clock.SteadyMilliseconds() >= until) {
      ATelling.Reason = u"служба " + service + u" не запустилась за " + IntToString(kStartWaitMs / 1000) +
                        u" с, команда ей не отправлена";
      return;
    }
    ASources.Clock.Sleep(kPollMs);
    AState = ASources.Control.QueryState(kServiceName);
  }
}

// Waits, bounded, for the record of the apply after ABaseline by the process AProcessId (0: any).
void AwaitRecord(const TApplySources& ASources, uint32_t AProcessId, int32_t ABaseline, TTelling& ATelling) {
  const int64_t until = ASources.Clock.SteadyMilliseconds() + kConfirmWaitMs;
  // Each round reads the record before it asks about the service, so an outcome already written
  // counts even if the service has stopped since.
  for (;;) {
    TServiceStateRecord record;
    String why;
    if (ReadRecord(ASources, record, why)) {
      // Both conditions are needed: the serials of another process do not compare with ABaseline,
      // and an equal serial is the earlier apply. With a baseline of 4, a record at 4 keeps the
      // wait going and one at 5 ends it.
      if ((AProcessId == 0 || record.ProcessId == AProcessId) && record.LastApply.Serial > ABaseline) {
        ATelling.Told = TTold::Recorded;
        ATelling.Outcome = record.LastApply;
        return;
      }
      // A record by another process does not end the wait, as the right one may still replace it.
      // This text is used only if the deadline passes.
      why = record.ProcessId == AProcessId || AProcessId == 0
                ? u"служба не записала исход применения в файл состояния " + ASources.StateFile + u" за " +
                      IntToString(kConfirmWaitMs / 1000) + u" с"
                : u"файл состояния службы записан другим процессом (" + IntToString(record.ProcessId) + u")";
    }
    // A service that stopped or went to another process will never record this apply.
    const TServiceStateResult state = ASources.Control.QueryState(kServiceName);
    if (ServiceNotRunning(state)) {
      ATelling.Reason = u"служба остановилась";
      return;
    }
    // A restart is concluded only from two known ids that differ; a zero on either side proves
    // nothing.
    if (state.Status == TServiceQueryStatus::Found && AProcessId != 0 && state.ProcessId != 0 &&
        state.ProcessId != AProcessId) {
      ATelling.Reason = u"служба перезапущена: её выполняет процесс " + IntToString(state.ProcessId) + u" вместо " +
                        IntToString(AProcessId);
      return;
    }
    // Catches a crashed service that the service manager still names as running, so the wait need
    // not last its full 60 s.
    if (AProcessId != 0 && ASources.Control.ProcessLiveness(AProcessId) == TProcessLiveness::Ended) {
      ATelling.Reason = ProcessGone(AProcessId);
      return;
    }
    // The deadline is checked last, so the file is read once more after the final pause before the
    // wait is given up.
    if (ASources.Clock.SteadyMilliseconds() >= until) {
      ATelling.Reason = why;
      return;
    }
    ASources.Clock.Sleep(kPollMs);
  }
}

// Sends the control to a service that is not stopped and waits for its record of the apply.
TTelling Tell(TCfgOutput& AOutput, const TApplySources& ASources, TServiceStateResult AState) {
  TTelling telling;
  // AState is this function's own copy, and AwaitStart updates it, so the checks below see the
  // state after the wait and not the one the caller queried.
  if (Starting(AState)) AwaitStart(AOutput, ASources, AState, telling);
  if (!telling.Reason.empty()) return telling;
  if (AState.Status == TServiceQueryStatus::NotInstalled) {
    telling.Told = TTold::NotInstalled;
    return telling;
  }
  if (ServiceNotRunning(AState)) {
    telling.Told = TTold::NotRunning;
    return telling;
  }
  // Also met when AwaitStart returned early because the starting process had ended.
  if (Gone(ASources, AState)) {
    telling.Reason = ProcessGone(AState.ProcessId) + u"; команда ей не отправлена";
    return telling;
  }

  // The apply the record holds before the control, so that the next one is known as this one.
  TServiceStateRecord before;
  String why;
  // A failed read does not stop the apply: the service may not have written a record yet. The
  // reason is dropped and had stays false.
  const bool had = !ASources.StateFile.empty() && ReadRecord(ASources, before, why);
  // The service manager's process id comes first, and the one in the record stands in when the
  // manager gives none. If neither is known it stays 0, which AwaitRecord takes as any process.
  uint32_t process = AState.Status == TServiceQueryStatus::Found ? AState.ProcessId : 0;
  if (process == 0 && had) process = before.ProcessId;
  // A record left by another process says nothing about the serials of this one, so it must not
  // set the baseline.
  const bool current = had && before.ProcessId == process;
  int64_t written = 0;
  // Only whether the stamp can be read matters here. A record of this process without a readable
  // one marks a service that does not record its applies, so no wait follows the control.
  const bool older = current && !StateStampMilliseconds(before.Written, written);
  // A start records its apply as the first; a record not yet written counts as that.
  const int32_t baseline = current ? std::max(before.LastApply.Serial, int32_t{1}) : 1;

  const platform::TServiceControlResult sent = ASources.Control.SendParamChange(kServiceName);
  // The service may have stopped or been removed since its state was queried, so these two answers
  // are kept apart from a failed control and each caller words them.
  if (sent.Status == TServiceControlStatus::NotRunning) {
    telling.Told = TTold::NotRunning;
    return telling;
  }
  if (sent.Status == TServiceControlStatus::NotInstalled) {
    telling.Told = TTold::NotInstalled;
    return telling;
  }
  if (sent.Status != TServiceControlStatus::Sent) {
    telling.Reason = Reason(sent);
    return telling;
  }
  // The control is out from here on, so a Reason now tells why the apply is unconfirmed.
  // AwaitRecord changes this to Recorded when it finds the outcome.
  telling.Told = TTold::NotConfirmed;
  if (older)
    telling.Reason = u"служба прежней версии не записывает, применила ли она файл";
  else if (ASources.StateFile.empty())
    telling.Reason = u"диспетчер служб не сообщает, где лежит файл состояния службы";
  else
    AwaitRecord(ASources, process, baseline, telling);
  return telling;
}

// The numbers 3 and 5 give "COM3, COM5"; an empty list gives an empty string.
String ComList(const std::vector<int32_t>& AComs) {
  String out;
  for (int32_t com : AComs) out += (out.empty() ? u"COM" : u", COM") + IntToString(com);
  return out;
}

// What the service made of the file, as it recorded it; the exit status.
int TellOutcome(TCfgOutput& AOutput, const TApplyOutcome& AOutcome) {
  // A refusal ends the report, since the registers go on with their former settings and there is
  // no change to list.
  if (!AOutcome.Refused.empty()) {
    AOutput.Err(u"Служба не применила файл настроек: " + AOutcome.Refused +
                u"\nСвязь с кассами работает по прежним настройкам.\n");
    return 1;
  }
  String out = kApplied;
  if (!AOutcome.Added.empty()) out += u"  добавлены: " + ComList(AOutcome.Added) + u"\n";
  if (!AOutcome.Changed.empty()) out += u"  изменены и перезапущены: " + ComList(AOutcome.Changed) + u"\n";
  if (!AOutcome.Removed.empty()) out += u"  удалены: " + ComList(AOutcome.Removed) + u"\n";
  if (AOutcome.Added.empty() && AOutcome.Changed.empty() && AOutcome.Removed.empty())
    out += u"  устройства те же, ни одно не перезапущено\n";
  AOutput.Out(out);
  // The changes are printed even when some registers failed to start; the failures follow on the
  // error output and turn the status to 1.
  if (AOutcome.Failed.empty()) return 0;
  AOutput.Err(u"Не удалось запустить устройства: " + AOutcome.Failed + u"\n");
  return 1;
}

// Has its own exit status because the control did go out: the service may have applied the file or
// may still do so, which status 1 would deny.
int TellNotConfirmed(TCfgOutput& AOutput, const String& AReason) {
  AOutput.Err(
      u"Команда применить файл настроек отправлена службе, но подтвердить, что она его применила, не "
      u"удалось: " +
      AReason + u"\nПроверьте состояние службы: tovrikcfg status\n");
  return kNotConfirmed;
}

}  // namespace

const char16_t kReadAtNextStart[] = u"Служба прочитает его при следующем запуске.\n";

// A stopping service reads the file at its next start as a stopped one does.
bool ServiceNotRunning(const TServiceStateResult& AState) {
  // A failed query does not count as stopped. The callers then go on to Tell, which still tries
  // the control and reports its answer.
  return AState.Status == TServiceQueryStatus::Found &&
         (AState.State == TServiceRunState::Stopped || AState.State == TServiceRunState::StopPending);
}

// The file is already saved when this runs, so a stopped service is a success here, and the
// failures say that the file is saved but not applied.
int ApplyChange(TCfgOutput& AOutput, const TApplySources& ASources) {
  const TServiceStateResult state = ASources.Control.QueryState(kServiceName);
  if (ServiceNotRunning(state)) {
    AOutput.Out(kReadAtNextStart);
    return 0;
  }
  const TTelling telling = Tell(AOutput, ASources, state);
  const String notApplied = u"Файл сохранён, но изменения не применены к работающей службе: ";
  const String howToApply = u"\nПрименить их: tovrikcfg apply (или перезапустите службу)\n";
  switch (telling.Told) {
    case TTold::Recorded:
      return TellOutcome(AOutput, telling.Outcome);
    case TTold::NotConfirmed:
      return TellNotConfirmed(AOutput, telling.Reason);
    case TTold::NotRunning:
      // Stopped since it was asked.
      AOutput.Out(kReadAtNextStart);
      return 0;
    case TTold::NotInstalled:
      AOutput.Err(notApplied + u"служба " + String(kServiceName) + u" не установлена" + howToApply);
      return 1;
    case TTold::NotSent:
      break;
  }
  AOutput.Err(notApplied + telling.Reason + howToApply);
  return 1;
}

const char16_t kNotAppliedOnRequest[] =
    u"Изменения вступят в силу при следующем запуске службы или по команде tovrikcfg apply.\n";

// An empty path gives an empty name, with which Tell still sends the control but reports the apply
// as not confirmed.
String InstalledStateFile(const TServiceControlManager& AManager) {
  const String path = GetServiceBinaryPath(kServiceName, AManager);
  return path.empty() ? String() : platform::FileBesideExecutable(path, service_identity::kStateFileName);
}

// Unlike ApplyChange, this treats a stopped service as a failure, since applying was the whole
// request and nothing was applied.
int RunApply(TCfgOutput& AOutput, const TServiceControlManager& AManager, const TApplySources& ASources, bool AForce) {
  const String service = kServiceName;
  const String notInstalled = u"Служба " + service + u" не установлена: применять изменения некому\n";
  const String notRunning =
      u"Служба " + service + u" не работает: файл настроек она прочитает при запуске (sc start " + service + u")\n";
  const String notApplied = u"Изменения не применены к службе " + service + u": ";
  const TServiceStateResult state = ASources.Control.QueryState(kServiceName);
  if (state.Status == TServiceQueryStatus::NotInstalled) {
    AOutput.Err(notInstalled);
    return 1;
  }
  if (ServiceNotRunning(state)) {
    AOutput.Err(notRunning);
    return 1;
  }

  // The file the service will read, checked before it is sent.
  const platform::TServiceQueryResult binary = AManager.QueryBinaryPath(kServiceName);
  // The service can be removed between the two queries, so this answer is handled again here.
  if (binary.Status == TServiceQueryStatus::NotInstalled) {
    AOutput.Err(notInstalled);
    return 1;
  }
  if (binary.Status != TServiceQueryStatus::Found) {
    AOutput.Err(notApplied +
                (binary.Status == TServiceQueryStatus::AccessDenied
                     ? u"нет прав на запрос сведений о службе у диспетчера служб: запустите tovrikcfg от имени "
                       u"администратора"
                     : String(u"диспетчер служб недоступен")) +
                u"\n");
    return 1;
  }
  // The registered path may stand in quotes, which are stripped before the settings file is looked
  // for beside the executable. The check thus judges the installed service's file.
  const String file =
      platform::FileBesideExecutable(Dequote(binary.BinaryPath, u"\""), service_identity::kSettingsFileName);
  // The bytes are read once and serve both the settings reader and CheckFile, so both judge the
  // same content even if the file is changed meanwhile.
  std::string bytes;
  TPPPServiceSettings settings;
  TReadRecord record;
  try {
    if (!ASources.Files.ReadWholeFile(file, bytes)) {
      // A missing file is read as none: every register would stop.
      AOutput.Err(notApplied + u"файл настроек " + file + u" не найден, применять нечего\n");
      return 1;
    }
    ReadSettingsFromBytes(&bytes, settings, &record);
  } catch (const std::exception& e) {
    AOutput.Err(notApplied + u"не удалось прочитать файл настроек: " + FileErrorText(ExceptionMessage(e)) + u"\n");
    return 1;
  }
  const TCheckReport check = CheckFile(bytes, record, settings);
  if (!check.Clean) {
    String problems;
    for (const String& p : check.Problems) problems += u"  " + p + u"\n";
    if (!AForce) {
      AOutput.Err(u"Файл настроек " + file + u" не отправлен службе: проверка нашла в нём ошибки:\n" + problems +
                  u"Исправьте их (подробно: tovrikcfg check) или, чтобы применить файл как есть, укажите --force\n");
      return 1;
    }
    AOutput.Err(u"Предупреждение: файл настроек применяется как есть (--force), хотя проверка нашла в нём ошибки:\n" +
                problems);
  }

  // This passes on the state queried before the check; a service found stopped by now comes back
  // as NotRunning and is worded as at the top.
  const TTelling telling = Tell(AOutput, ASources, state);
  switch (telling.Told) {
    case TTold::Recorded:
      return TellOutcome(AOutput, telling.Outcome);
    case TTold::NotConfirmed:
      return TellNotConfirmed(AOutput, telling.Reason);
    case TTold::NotRunning:
      AOutput.Err(notRunning);
      return 1;
    case TTold::NotInstalled:
      AOutput.Err(notInstalled);
      return 1;
    case TTold::NotSent:
      break;
  }
  AOutput.Err(notApplied + telling.Reason + u"\n");
  return 1;
}
