#pragma once
// Asks the system's service manager for the executable recorded for a service.
#include "platform/text.h"

namespace platform {

enum class TServiceQueryStatus {
  Found,         // BinaryPath holds the recorded command line, as recorded
  NotInstalled,  // the service manager knows no service of that name
  AccessDenied,  // the caller may not connect or may not read its configuration
  Unavailable,   // any other failure; POSIX has no service manager and always gives this
};

struct TServiceQueryResult {
  TServiceQueryStatus Status = TServiceQueryStatus::Unavailable;
  String BinaryPath;
  bool Disabled = false;  // Found: the service's start type is disabled
};

// Never raises. Every handle and buffer taken is released before it returns.
TServiceQueryResult QueryServiceBinaryPath(const String& AServiceName);

}  // namespace platform
