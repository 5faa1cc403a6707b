#pragma once
// tovrikcfg status: the installed service as the service manager, its settings
// file, its state record, its log and the event log show it. The facts are
// gathered here; the text and the JSON report them (StatusReport.h, StatusJson.h).
#include <memory>
#include <string>

#include "CfgProgram.h"
#include "platform/clock.h"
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
  // The local clock, which the state file's time stamps follow.
  virtual platform::TLocalTime Now() const = 0;
  // Null when there is no such file; raises as ReadSettings.
  virtual std::unique_ptr<TLogBytes> OpenLog(const String& APath) const = 0;
  virtual platform::TEventLogReadResult LastStartEvent() const = 0;
};

TStatusFacts GatherStatus(const TStatusSources& ASources);

// The command: 0 when every register is up (AllUp), else 1.
int RunStatus(bool AJson, TCfgOutput& AOutput, const TServiceControlManager& AManager);
int RunStatus(bool AJson, TCfgOutput& AOutput, const TStatusSources& ASources);
