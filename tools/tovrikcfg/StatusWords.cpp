#include "StatusWords.h"

#include "platform/event_type.h"

namespace {

using platform::RecoveryActionType;
using platform::ServiceQueryStatus;
using platform::ServiceRunState;

// The service manager did not tell the state: why.
const struct {
  ServiceQueryStatus Status;
  const char16_t* Text;
  const char16_t* Json;
} kUnansweredStates[] = {
    {ServiceQueryStatus::NotInstalled, u"не установлена", u"not installed"},
    {ServiceQueryStatus::AccessDenied, u"нет прав на запрос её состояния у диспетчера служб", u"unknown"},
    {ServiceQueryStatus::Unavailable, u"диспетчер служб недоступен", u"unknown"},
};

const struct {
  ServiceRunState State;
  const char16_t* Text;
  const char16_t* Json;
} kRunStates[] = {
    {ServiceRunState::Stopped, u"остановлена", u"stopped"},
    {ServiceRunState::StartPending, u"запускается", u"start pending"},
    {ServiceRunState::StopPending, u"останавливается", u"stop pending"},
    {ServiceRunState::Running, u"работает", u"running"},
    {ServiceRunState::ContinuePending, u"продолжает работу после паузы", u"continue pending"},
    {ServiceRunState::PausePending, u"приостанавливается", u"pause pending"},
    {ServiceRunState::Paused, u"приостановлена", u"paused"},
};

const struct {
  uint16_t Type;
  const char16_t* Text;
  const char16_t* Json;
} kEventTypes[] = {
    {event_type::kError, u"ошибка", u"error"},
    {event_type::kWarning, u"предупреждение", u"warning"},
    {event_type::kInformation, u"сведения", u"information"},
};

const struct {
  RecoveryActionType Type;
  const char16_t* Text;  // the delay follows
  const char16_t* Json;
} kRecoveryActions[] = {
    {RecoveryActionType::Restart, u"перезапуск через ", u"restart"},
    {RecoveryActionType::Reboot, u"перезагрузка компьютера через ", u"reboot"},
    {RecoveryActionType::RunCommand, u"запуск команды через ", u"run command"},
};

String DelayText(uint32_t AMs) {
  return AMs % 1000 == 0 ? IntToString(static_cast<long long>(AMs / 1000)) + u" с"
                         : IntToString(static_cast<long long>(AMs)) + u" мс";
}

}  // namespace

TStatusWords ServiceStateWords(const platform::ServiceStateResult& AState) {
  if (AState.Status != ServiceQueryStatus::Found) {
    for (const auto& s : kUnansweredStates)
      if (s.Status == AState.Status) return {s.Text, s.Json};
    return {String(), u"unknown"};
  }
  for (const auto& s : kRunStates)
    if (s.State == AState.State) return {s.Text, s.Json};
  return {String(), u"unknown"};
}

TStatusWords EventTypeWords(uint16_t AEventType) {
  for (const auto& t : kEventTypes)
    if (t.Type == AEventType) return {t.Text, t.Json};
  return {u"тип " + IntToString(AEventType), IntToString(AEventType)};
}

TStatusWords RecoveryActionWords(const platform::RecoveryAction& AAction) {
  for (const auto& a : kRecoveryActions)
    if (a.Type == AAction.Type) return {a.Text + DelayText(AAction.DelayMs), a.Json};
  return {u"ничего", u"none"};
}
