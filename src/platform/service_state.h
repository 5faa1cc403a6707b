#pragma once
// Asks the system's service manager what an installed service is doing now.
#include <cstdint>

#include "platform/service_query.h"
#include "platform/text.h"

namespace platform {

// The states the service manager reports for a service.
enum class TServiceRunState {
  Stopped,
  StartPending,
  StopPending,
  Running,
  ContinuePending,
  PausePending,
  Paused,
};

struct TServiceStateResult {
  TServiceQueryStatus Status = TServiceQueryStatus::Unavailable;  // Found: State and ProcessId hold
  TServiceRunState State = TServiceRunState::Stopped;
  uint32_t ProcessId = 0;  // 0 when no process runs the service
};

// Never raises. Every handle taken is closed before it returns.
TServiceStateResult QueryServiceState(const String& AServiceName);

}  // namespace platform
