#pragma once
// What tovrikcfg status finds out about the installed service: the service
// manager's answers, its settings file, the state record it publishes, its log
// and the event log.
#include <cstdint>
#include <vector>

#include "StartLog.h"
#include "platform/event_log_read.h"
#include "platform/process.h"
#include "platform/service_recovery.h"
#include "platform/service_state.h"
#include "settings/LinkStateRecord.h"
#include "settings/PPPDevice.h"

// A section of the settings file that the service skips, and why.
struct TSkippedSection {
  String Section;
  String Reason;
};

// The record's times as status shows them: local time in the log's form, or
// as written where they are no state stamps (an older service's local time).
struct TRegisterTimes {
  String Since;
  String LastErrorTime;
  String NextTry;  // when a register waiting to retry tries next; else empty
};

struct TStateTimes {
  String Written;
  String Applied;
  std::vector<TRegisterTimes> Registers;  // one per register of the record, in its order
};

struct TStatusFacts {
  platform::TServiceStateResult Service;
  // Whether the process the service manager names runs: a process killed
  // under Wine may still be named as running. Unknown when it names none.
  platform::TProcessLiveness ServiceProcess = platform::TProcessLiveness::Unknown;
  platform::TServiceRecoveryResult Recovery;
  String Executable;  // empty when the service manager did not tell
  String SettingsFile;
  String SettingsError;       // the settings file could not be read
  String StateFile;           // the state record beside the executable
  bool StateRead = false;     // the file held a record
  TServiceStateRecord State;  // as read, fresh or not
  TStateTimes Times;          // its times as shown
  // Written by the process that runs the service now: only then do its
  // registers' states count.
  bool StateFresh = false;
  String StateError;  // why not: missing, unreadable, left by another process
  bool Log = false;
  String LogFile;                   // the log as the service names it
  std::vector<TPPPDevice> Devices;  // the registers the service will run
  std::vector<TSkippedSection> Skipped;
  bool LogRead = false;  // the log file was found and read
  String LogError;
  TLastStart LastStart;
  platform::TEventLogReadResult Event;
};
