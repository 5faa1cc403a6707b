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
  Off,      // AddFirewallRule=0: no rule is wanted
  Adding,   // the first add is under way
  InPlace,  // both rules were added
  Failed,   // an add failed; it is tried again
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
  String Since;                // when the phase began, as the log stamps time
  int32_t Attempts = 0;        // initialisations tried since the start
  String LastError;            // empty while there has been none
  String LastErrorTime;        // when it was last seen (to the minute for a repeated error)
  int32_t RetryInSeconds = 0;  // Retrying: the wait counted from Since
  TRulesPhase Rules = TRulesPhase::Off;
  String RulesError;  // Failed: what the last add said

  // The six values as a register record, and back.
  TPPPDevice Device() const;
  void SetDevice(const TPPPDevice& ADevice);
};

struct TServiceStateRecord {
  uint32_t ProcessId = 0;
  String Written;  // the local time of the write
  String Applied;  // when the settings file was last read and applied: the start or a reload
  std::vector<TRegisterStateRecord> Registers;
};

// The register is up: its link runs and its rules are in place where wanted.
bool RegisterUp(const TRegisterStateRecord& ARegister);

std::string WriteStateRecord(const TServiceStateRecord& ARecord);
// False when the bytes are no such record (no service section, or no process id).
bool ReadStateRecord(const std::string& ABytes, TServiceStateRecord& ARecord);
