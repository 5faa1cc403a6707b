#pragma once
// tovrikcfg status: the installed service as the service manager, its settings
// file, its log and the event log show it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CfgProgram.h"
#include "LogBytes.h"
#include "StartLog.h"
#include "platform/clock.h"
#include "platform/event_log_read.h"
#include "platform/service_recovery.h"
#include "platform/service_state.h"
#include "settings/PPPDevice.h"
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
  virtual void ReadSettings(const String& Path, TPPPServiceSettings& Settings,
                            TSettingsReadObserver* Observer) const = 0;
  // Null when there is no such file; raises as ReadSettings.
  virtual std::unique_ptr<TLogBytes> OpenLog(const String& Path) const = 0;
  virtual platform::TEventLogReadResult LastStartEvent() const = 0;
  // The local clock, which the log's time stamps follow.
  virtual platform::TLocalTime Now() const = 0;
};

// A section of the settings file that the service skips, and why.
struct TSkippedSection {
  String Section;
  String Reason;
};

// A register whose last run error is older than this counts as up again: the
// link runs on after an error.
const int64_t kRunErrorForgivenAfterMs = 5 * 60 * 1000;

struct TServiceStatus {
  platform::TServiceStateResult Service;
  platform::TServiceRecoveryResult Recovery;
  String Executable;  // empty when the service manager did not tell
  String SettingsFile;
  String SettingsError;  // the settings file could not be read
  bool Log = false;
  String LogFile;                   // the log as the service names it
  std::vector<TPPPDevice> Devices;  // the registers the service will run
  std::vector<TSkippedSection> Skipped;
  bool LogRead = false;  // the log file was found and read
  String LogError;
  TLastStart LastStart;
  platform::TEventLogReadResult Event;
  platform::TLocalTime Now;
};

// The log file the service writes for a LogFile value: a bare name lies in
// the executable's folder, anything with a folder part is used as it is.
String ServiceLogPath(const String& Executable, const String& LogFile);

TServiceStatus GatherStatus(const TStatusSources& Sources);
// The service runs, its last start brought up every register of its settings,
// none has had a run error for 5 minutes, and the service skips no section.
bool AllUp(const TServiceStatus& Status);
String StatusText(const TServiceStatus& Status);
// What the service manager does when the service fails, in one line's words.
String RecoveryText(const platform::TServiceRecoveryResult& Recovery);
// One JSON object, ending with a line break.
String StatusJson(const TServiceStatus& Status);

// The command: 0 when AllUp, else 1.
int RunStatus(bool Json, TCfgOutput& Output, const TServiceControlManager& Manager);
int RunStatus(bool Json, TCfgOutput& Output, const TStatusSources& Sources);
