#include "CfgApply.h"

#include "identity/ServiceIdentity.h"

namespace {

using platform::TServiceControlStatus;
using platform::TServiceRunState;
using service_identity::kServiceName;

const char16_t kApplied[] = u"Изменения применены к работающей службе.\n";

// A stopping service reads the file at its next start as a stopped one does.
bool NotRunning(const platform::TServiceStateResult& AState) {
  return AState.Status == platform::TServiceQueryStatus::Found &&
         (AState.State == TServiceRunState::Stopped || AState.State == TServiceRunState::StopPending);
}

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

}  // namespace

const char16_t kReadAtNextStart[] = u"Служба прочитает его при следующем запуске.\n";

TApplyReport ApplyChange(const TServiceControl& AControl) {
  TApplyReport report;
  if (NotRunning(AControl.QueryState(kServiceName))) {
    report.Out = kReadAtNextStart;
    return report;
  }
  const platform::TServiceControlResult sent = AControl.SendParamChange(kServiceName);
  if (sent.Status == TServiceControlStatus::Sent) {
    report.Out = kApplied;
  } else if (sent.Status == TServiceControlStatus::NotRunning) {
    // Stopped since it was asked.
    report.Out = kReadAtNextStart;
  } else {
    report.Err = u"Файл сохранён, но изменения не применены к работающей службе: " + Reason(sent) +
                 u"\nПрименить их: tovrikcfg apply (или перезапустите службу)\n";
  }
  return report;
}

const char16_t kNotAppliedOnRequest[] =
    u"Изменения вступят в силу при следующем запуске службы или по команде tovrikcfg apply.\n";

int RunApply(TCfgOutput& AOutput, const TServiceControl& AControl) {
  const String service = kServiceName;
  const platform::TServiceStateResult state = AControl.QueryState(kServiceName);
  platform::TServiceControlResult sent;
  if (!NotRunning(state) && state.Status != platform::TServiceQueryStatus::NotInstalled)
    sent = AControl.SendParamChange(kServiceName);
  if (sent.Status == TServiceControlStatus::Sent) {
    AOutput.Out(kApplied);
    return 0;
  }
  if (state.Status == platform::TServiceQueryStatus::NotInstalled || sent.Status == TServiceControlStatus::NotInstalled)
    AOutput.Err(u"Служба " + service + u" не установлена: применять изменения некому\n");
  else if (NotRunning(state) || sent.Status == TServiceControlStatus::NotRunning)
    AOutput.Err(u"Служба " + service + u" не работает: файл настроек она прочитает при запуске (sc start " + service +
                u")\n");
  else
    AOutput.Err(u"Изменения не применены к службе " + service + u": " + Reason(sent) + u"\n");
  return 1;
}
