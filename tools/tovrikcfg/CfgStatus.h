#pragma once
// tovrikcfg status: the installed service as the service manager, its settings
// file, its log and the event log show it.
#include <cstdint>
#include <string>
#include <vector>

#include "CfgProgram.h"
#include "StartLog.h"
#include "platform/event_log_read.h"
#include "platform/service_state.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceManager.h"

class TPPPServiceSettings;

// Where status gets its facts; tests give their own.
class TStatusSources {
 public:
  virtual ~TStatusSources() = default;
  virtual platform::ServiceStateResult State() const = 0;
  virtual platform::ServiceQueryResult BinaryPath() const = 0;
  // Raise with the system's reason when the file exists but cannot be read.
  virtual void ReadSettings(const String& Path, TPPPServiceSettings& Settings) const = 0;
  virtual bool ReadLog(const String& Path, std::string& Bytes) const = 0;  // false: no such file
  virtual platform::EventLogReadResult LastStartEvent() const = 0;
};

struct TServiceStatus {
  platform::ServiceStateResult Service;
  String Executable;  // empty when the service manager did not tell
  String SettingsFile;
  String SettingsError;  // the settings file could not be read
  bool Log = false;
  String LogFile;                   // the log as the service names it
  std::vector<TPPPDevice> Devices;  // the registers the service will run
  bool LogRead = false;             // the log file was found and read
  String LogError;
  TLastStart LastStart;
  platform::EventLogReadResult Event;
};

// The log file the service writes for a LogFile value: a bare name lies in
// the executable's folder, anything with a folder part is used as it is.
String ServiceLogPath(const String& Executable, const String& LogFile);

TServiceStatus GatherStatus(const TStatusSources& Sources);
// The service runs and its last start brought up every register of its settings.
bool AllUp(const TServiceStatus& Status);
String StatusText(const TServiceStatus& Status);
// One JSON object, ending with a line break.
String StatusJson(const TServiceStatus& Status);

// The command: 0 when every register is up, else 1.
int RunStatus(bool Json, TCfgOutput& Output, const TServiceControlManager& Manager);
int RunStatus(bool Json, TCfgOutput& Output, const TStatusSources& Sources);
