#pragma once
// Where the service's files lie, named one way for the service and for
// tovrikcfg, which finds them from the executable the service manager records.
#include <cstdint>

#include "platform/text.h"

namespace platform {

// The file AName in the folder of the executable AExecutable (a Windows path,
// or a recorded command line whose folder ends at its last "\" or ":"), with
// one "\" between them. The folder is cut as SplitPath cuts the log's path,
// which drops a last ":": D:x.exe gives D\AName, the file the service reads.
// No folder at all gives "\" and AName.
String FileBesideExecutable(const String& AExecutable, const String& AName);

// The log file the service writes for its LogFile value: a bare name lies
// beside the executable, anything with a folder part is used as it is.
String ServiceLogPath(const String& AExecutable, const String& ALogFileSetting);

// The log's older file ANumber that rotation makes of ALog: the whole name,
// extension included, then "." ANumber ".log" (tovrikservice.log.1.log).
String RotatedLogName(const String& ALog, int64_t ANumber);

}  // namespace platform
