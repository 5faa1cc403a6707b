#pragma once
// The register states the running service publishes in a small file beside
// its executable, and tovrikcfg status reads back: who wrote it (the process,
// so that a reader tells a record left by an earlier run), when, and for each
// register how its link and its firewall rules stand. UTF-8 INI lines: the
// same reader as the settings file, and an administrator can read it too.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"

enum class TLinkPhase {
  Starting,  // the library's initialisation is under way
  Running,   // the last run returned without an error
  Failing,   // the runs return errors; the context is kept for a while
  Retrying,  // waiting before the next try, after a refusal or a dead context
  Stopped,   // the service stopped the link
  GivenUp,   // the link did not stop in time and was left alone
};

enum class TRulesPhase {
  Off,               // AddFirewallRule=0: no rule is wanted
  Adding,            // the first add is under way
  InPlace,           // both rules were added
  Failed,            // an add failed; it is tried again
  FirewallDisabled,  // the firewall service is disabled: no rule is needed, none can be added
};

// The words in the file and in status --json.
const char16_t* LinkPhaseName(TLinkPhase APhase);
const char16_t* RulesPhaseName(TRulesPhase APhase);
bool LinkPhaseFromName(const String& AName, TLinkPhase& APhase);
bool RulesPhaseFromName(const String& AName, TRulesPhase& APhase);

struct TRegisterStateRecord {
  // The register's values the link runs with, so that a reader can tell a
  // change of the settings file not yet applied.
  int32_t ComNumber = 0;
  int32_t TCPPort = 0;
  int32_t TCPPortKKT = 0;
  int32_t SocksPort = 0;
  String IP;
  String IPKKT;
  String DNS;
  TLinkPhase Phase = TLinkPhase::Starting;
  String Since;                // when the phase began (a state stamp)
  int32_t Attempts = 0;        // initialisations tried since the start
  String LastError;            // empty while there has been none
  String LastErrorTime;        // when it was last seen (a state stamp; to the minute for a repeated error)
  int32_t RetryInSeconds = 0;  // Retrying: the wait counted from Since
  TRulesPhase Rules = TRulesPhase::Off;
  String RulesError;  // Failed: what the last add said

  // The six values as a register record, and back.
  TPPPDevice Device() const;
  void SetDevice(const TPPPDevice& ADevice);
};

// What the last start or reload made of the settings file, so that tovrikcfg
// apply can tell the administrator what the running service did with it.
struct TApplyOutcome {
  int32_t Serial = 0;            // 1 for the start, one more at each reload control of this run
  String Refused;                // the file was not applied at all: why (nothing changed); else empty
  std::vector<int32_t> Added;    // COM numbers started anew
  std::vector<int32_t> Changed;  // restarted on a changed record
  std::vector<int32_t> Removed;  // stopped, their section gone
  String Failed;                 // "COM7: why; COM8: why": registers that could not start
};

struct TServiceStateRecord {
  uint32_t ProcessId = 0;
  String Written;  // a state stamp of the write
  String Applied;  // a state stamp: when the settings file was last read and applied (the start or a reload)
  TApplyOutcome LastApply;
  std::vector<TRegisterStateRecord> Registers;
};

// A state stamp: an instant in UTC, ISO 8601 with milliseconds
// ("2026-12-18T11:22:33.456Z"). Every time in the record is one, so that a
// reader judges its age whatever the time zone or daylight saving, and shows
// it in its own local time.
String StateStampNow();
String StateStamp(int64_t AUtcMilliseconds);
// False when the text is no such stamp (an older service wrote its local time).
bool StateStampMilliseconds(const String& AStamp, int64_t& AUtcMilliseconds);

// The register is up: its link runs and its rules are in place where wanted
// (a disabled firewall filters nothing, so it needs none).
bool RegisterUp(const TRegisterStateRecord& ARegister);

std::string WriteStateRecord(const TServiceStateRecord& ARecord);
// False when the bytes are no such record (no service section, or no process id).
bool ReadStateRecord(const std::string& ABytes, TServiceStateRecord& ARecord);
