#pragma once
// tovrikcfg status: the installed service as the service manager, its settings
// file, its state record, its log and the event log show it. The facts are
// gathered here; the text and the JSON report them (StatusReport.h, StatusJson.h).
#include <memory>
#include <string>

#include "CfgProgram.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "LogBytes.h"
#include "StatusFacts.h"
#include "settings/ServiceManager.h"

class TPPPServiceSettings;
class TSettingsReadObserver;

// Where status gets its facts; tests give their own.
class TStatusSources {
 public:
  virtual ~TStatusSources() = default;
  virtual platform::TServiceStateResult State() const = 0;
  virtual platform::TServiceQueryResult BinaryPath() const = 0;
  virtual platform::TServiceRecoveryResult Recovery() const = 0;
  // Raise with the system's reason when the file exists but cannot be read.
  virtual void ReadSettings(const String& APath, TPPPServiceSettings& ASettings,
                            TSettingsReadObserver* AObserver) const = 0;
  // The state record's bytes; false when there is no such file; raises as ReadSettings.
  virtual bool ReadStateFile(const String& APath, std::string& ABytes) const = 0;
  // The UTC clock, which the state file's stamps follow (platform::UtcMilliseconds).
  virtual int64_t UtcNow() const = 0;
  // The local time at a UTC instant: status shows the record's times in it.
  virtual platform::TLocalTime LocalTimeAt(int64_t AUtcMilliseconds) const = 0;
  // Whether the process the service manager names runs.
  virtual platform::TProcessLiveness ProcessLiveness(uint32_t AProcessId) const = 0;
  // Null when there is no such file; raises as ReadSettings.
  virtual std::unique_ptr<TLogBytes> OpenLog(const String& APath) const = 0;
  virtual platform::TEventLogReadResult LastStartEvent() const = 0;
};

TStatusFacts GatherStatus(const TStatusSources& ASources);

// A state stamp as status shows it: local time in the log's form; a text
// that is no state stamp (an older service's local time) as it is.
String ShownTime(const String& AStamp, const TStatusSources& ASources);
// When a register waiting to retry tries next (Since and the wait), shown so;
// empty when it does not wait or Since is no time.
String NextTry(const TRegisterStateRecord& ARegister, const TStatusSources& ASources);

// The command: 0 when every register is up (AllUp), else 1.
int RunStatus(bool AJson, TCfgOutput& AOutput, const TServiceControlManager& AManager);
int RunStatus(bool AJson, TCfgOutput& AOutput, const TStatusSources& ASources);
