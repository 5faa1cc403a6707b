#pragma once
// The judgements status makes from its facts: whether the service is known and
// starting, each register's row (the settings', the state record's and the
// log's last start's), which rows are up, and whether everything is.
#include <cstdint>
#include <vector>

#include "StatusFacts.h"

// One register: as the settings give it, as the service's fresh state record
// has it, and as the log tells its last start.
struct TStatusRow {
  int32_t ComNumber = 0;
  const TPPPDevice* Device = nullptr;           // null: not in the settings any more
  const TRegisterStateRecord* State = nullptr;  // null: no fresh record holds it
  const TRegisterTimes* Times = nullptr;        // its times as shown, beside State
  const TRegisterStart* Start = nullptr;        // null: not in the log's last start
  bool Starting = false;                        // its start is still under way
};

// The service manager answered at all.
bool ServiceKnown(const TStatusFacts& AFacts);
// The process the service manager names has ended, though it names the
// service running (or starting): under Wine after the process was killed.
bool ServiceProcessGone(const TStatusFacts& AFacts);
bool ServiceStarting(const TStatusFacts& AFacts);
// The service is starting and has not yet written this start's banner: what
// the log shows is the run before.
bool BannerNotYetWritten(const TStatusFacts& AFacts);
// The log's account of the current start has the network library not loaded.
bool LibraryNotLoaded(const TStatusFacts& AFacts);

// The settings' registers in their order, then those only the fresh record has.
std::vector<TStatusRow> StatusRows(const TStatusFacts& AFacts);
// The settings' registers in their order, then those only the log's last start has.
std::vector<TStatusRow> LastStartRows(const TStatusFacts& AFacts);
// The fresh record has the register's link running, its rules in place where wanted.
bool RowUp(const TStatusRow& ARow);

// The fresh record tells which settings the service runs: it says when they
// were applied, the settings file was read, and the service is not starting.
bool PendingKnown(const TStatusFacts& AFacts);
// The registers the running service has otherwise than the settings file:
// added to it, removed from it, or with any of the six values changed; the
// file's order, then those only the record has. Empty unless PendingKnown.
std::vector<int32_t> PendingRegisters(const TStatusFacts& AFacts);

// The settings name no register, skip none, and the fresh record holds none:
// the service runs no link at all.
bool NoRegisterConfigured(const TStatusFacts& AFacts);
// The service runs, its fresh record has every register of the settings (one
// at least) and every other it runs up, the network library loaded and the
// service skips no section.
bool AllUp(const TStatusFacts& AFacts);
