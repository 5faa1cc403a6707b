#pragma once
// The judgements status makes from its facts: whether the service is known and
// starting, each register's row (the settings' and the last start's), which
// rows are up, and whether everything is.
#include <cstdint>
#include <vector>

#include "StatusFacts.h"

// A register whose last run error is older than this counts as up again: the
// link runs on after an error.
const int64_t kRunErrorForgivenAfterMs = 5 * 60 * 1000;

// One register: as the settings give it, and as its last start went.
struct TStatusRow {
  int32_t ComNumber = 0;
  const TPPPDevice* Device = nullptr;     // null: not in the settings any more
  const TRegisterStart* Start = nullptr;  // null: not in the last start
  bool Starting = false;                  // its start is still under way
};

// The service manager answered at all.
bool ServiceKnown(const TStatusFacts& AFacts);
bool ServiceStarting(const TStatusFacts& AFacts);
// The service is starting and has not yet written this start's banner: what
// the log shows is the run before.
bool BannerNotYetWritten(const TStatusFacts& AFacts);

// The settings' registers in their order, then those only the last start had.
std::vector<TStatusRow> StatusRows(const TStatusFacts& AFacts);
// The last run error is older than kRunErrorForgivenAfterMs by the local clock.
bool RunErrorsForgiven(const TRegisterStart& AStart, const platform::TLocalTime& ANow);
bool RowUp(const TStatusRow& ARow, const TStatusFacts& AFacts);

// The settings name no register, skip none, and the last start (as far as the
// log tells) ran none: the service runs no link at all.
bool NoRegisterConfigured(const TStatusFacts& AFacts);
// The service runs, its last start brought up every register of its settings
// (one at least), none has had a run error for 5 minutes, and the service
// skips no section.
bool AllUp(const TStatusFacts& AFacts);
