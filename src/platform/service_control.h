#pragma once
// Tells an installed service that its parameters changed (the control the
// service manager names SERVICE_CONTROL_PARAMCHANGE): it reads its settings again.
#include "platform/text.h"

namespace platform {

enum class TServiceControlStatus {
  Sent,          // the service took the control
  NotInstalled,  // the service manager knows no service of that name
  NotRunning,    // the service is stopped
  NotAccepted,   // it runs but does not take the control now (starting, stopping) or at all
  AccessDenied,  // the caller may not control the service: not an administrator
  Unavailable,   // any other failure; POSIX has no service manager and always gives this
};

struct TServiceControlResult {
  TServiceControlStatus Status = TServiceControlStatus::Unavailable;
  String Error;  // the system's message when not Sent; empty on POSIX
};

// Never raises. Every handle taken is closed before it returns.
TServiceControlResult SendParamChange(const String& AServiceName);

}  // namespace platform
