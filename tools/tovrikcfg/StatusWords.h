#pragma once
// The words status has for what the system reports: the service's state, the
// event log's entry types, the recovery actions and the phases of a register's
// link and firewall rules, each once, with the Russian text for the reader and
// the name for --json side by side.
#include <cstdint>

#include "platform/event_log_read.h"
#include "platform/service_recovery.h"
#include "platform/service_state.h"
#include "platform/text.h"
#include "settings/LinkStateRecord.h"

struct TStatusWords {
  String Text;  // for the administrator, in Russian
  String Json;  // for --json
};

TStatusWords ServiceStateWords(const platform::TServiceStateResult& AState);
TStatusWords EventTypeWords(uint16_t AEventType);
// Text: the action with its delay; Json: the action alone.
TStatusWords RecoveryActionWords(const platform::TRecoveryAction& AAction);
// Json: the state record's own word.
TStatusWords LinkPhaseWords(TLinkPhase APhase);
TStatusWords RulesPhaseWords(TRulesPhase APhase);
