/*
 * Turns the system's and the state record's values into a pair of words, Russian text for the
 * reader and a fixed name for JSON. Each function searches its own small table, and a value the
 * table lacks gets a fallback, so callers need no error path. The tables for link and rules phases
 * have no JSON column, because LinkPhaseName and RulesPhaseName give those names. A new value of
 * one of these types needs a row here, or the report shows the fallback.
 */
#include "StatusWords.h"

#include "platform/event_type.h"
#include "settings/ServiceValues.h"

namespace {

using platform::TRecoveryActionType;
using platform::TServiceQueryStatus;
using platform::TServiceRunState;

// The service manager did not tell the state: why.
const struct {
  // Found has no row, since the table is searched only when the query gave no state. Two of the
  // rows share the JSON word "unknown", so only the text tells a refused query from an absent
  // service manager.
  TServiceQueryStatus Status;
  const char16_t* Text;
  const char16_t* Json;
} kUnansweredStates[] = {
    {TServiceQueryStatus::NotInstalled, u"не установлена", u"not installed"},
    {TServiceQueryStatus::AccessDenied, u"нет прав на запрос её состояния у диспетчера служб", u"unknown"},
    {TServiceQueryStatus::Unavailable, u"диспетчер служб недоступен", u"unknown"},
};

// Read only after a query that found the service; without that the State field says nothing.
const struct {
  TServiceRunState State;
  const char16_t* Text;
  const char16_t* Json;
} kRunStates[] = {
    {TServiceRunState::Stopped, u"остановлена", u"stopped"},
    {TServiceRunState::StartPending, u"запускается", u"start pending"},
    {TServiceRunState::StopPending, u"останавливается", u"stop pending"},
    {TServiceRunState::Running, u"работает", u"running"},
    {TServiceRunState::ContinuePending, u"продолжает работу после паузы", u"continue pending"},
    {TServiceRunState::PausePending, u"приостанавливается", u"pause pending"},
    {TServiceRunState::Paused, u"приостановлена", u"paused"},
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

// Having no action is not listed: it has no delay to show and is the fallback of
// RecoveryActionWords.
const struct {
  TRecoveryActionType Type;
  const char16_t* Text;  // the delay follows
  const char16_t* Json;
} kRecoveryActions[] = {
    {TRecoveryActionType::Restart, u"перезапуск через ", u"restart"},
    {TRecoveryActionType::Reboot, u"перезагрузка компьютера через ", u"reboot"},
    {TRecoveryActionType::RunCommand, u"запуск команды через ", u"run command"},
};

const struct {
  TLinkPhase Phase;
  const char16_t* Text;  // "since" follows
} kLinkPhases[] = {
    {TLinkPhase::Starting, u"связь запускается"},
    {TLinkPhase::Running, u"связь работает"},
    {TLinkPhase::Failing, u"связь возвращает ошибки"},
    {TLinkPhase::Retrying, u"ждёт повторной попытки"},
    {TLinkPhase::Stopped, u"связь остановлена"},
    {TLinkPhase::GivenUp, u"связь не остановилась вовремя и оставлена"},
};

const struct {
  TRulesPhase Phase;
  const char16_t* Text;
} kRulesPhases[] = {
    {TRulesPhase::Off, u"не нужны"},
    {TRulesPhase::Adding, u"добавляются"},
    {TRulesPhase::InPlace, u"добавлены"},
    {TRulesPhase::Failed, u"не добавлены, служба пробует снова"},
    {TRulesPhase::FirewallDisabled, u"не нужны, брандмауэр Windows отключён"},
};

// Whole seconds are shown as seconds, anything else in milliseconds so that nothing is rounded
// away: 60000 gives "60 с", 1500 gives "1500 мс" and 0 gives "0 с".
String DelayText(uint32_t AMs) {
  return AMs % 1000 == 0 ? IntToString(static_cast<long long>(AMs / 1000)) + u" с"
                         : IntToString(static_cast<long long>(AMs)) + u" мс";
}

}  // namespace

TStatusWords ServiceStateWords(const platform::TServiceStateResult& AState) {
  // The query's own status comes first, because State can be trusted only when the service was
  // found.
  if (AState.Status != TServiceQueryStatus::Found) {
    for (const auto& s : kUnansweredStates)
      if (s.Status == AState.Status) return {s.Text, s.Json};
    return {String(), u"unknown"};
  }
  for (const auto& s : kRunStates)
    if (s.State == AState.State) return {s.Text, s.Json};
  // A state outside the table leaves the text empty, so the report's line ends after the colon,
  // while JSON still gets a word.
  return {String(), u"unknown"};
}

TStatusWords EventTypeWords(uint16_t AEventType) {
  for (const auto& t : kEventTypes)
    if (t.Type == AEventType) return {t.Text, t.Json};
  // The number itself stands in for an unlisted type: 16 gives "тип 16" in the text and "16" in
  // JSON.
  return {u"тип " + IntToString(AEventType), IntToString(AEventType)};
}

TStatusWords RecoveryActionWords(const platform::TRecoveryAction& AAction) {
  // The table's text ends with a space so that the delay can follow directly: a restart after 5000
  // ms gives "перезапуск через 5 с".
  for (const auto& a : kRecoveryActions)
    if (a.Type == AAction.Type) return {a.Text + DelayText(AAction.DelayMs), a.Json};
  return {u"ничего", u"none"};
}

TStatusWords LinkPhaseWords(TLinkPhase APhase) {
  for (const auto& p : kLinkPhases)
    if (p.Phase == APhase) return {p.Text, LinkPhaseName(APhase)};
  // A phase missing from the table loses only its Russian text; the JSON name does not depend on
  // the table.
  return {String(), LinkPhaseName(APhase)};
}

TStatusWords RulesPhaseWords(TRulesPhase APhase) {
  for (const auto& p : kRulesPhases)
    if (p.Phase == APhase)
      return {p.Text + (APhase == TRulesPhase::Off ? u" (" + String(settings_key::kAddFirewallRule.Name) + u"=0)"
                                                   : String()),
              RulesPhaseName(APhase)};
  return {String(), RulesPhaseName(APhase)};
}
