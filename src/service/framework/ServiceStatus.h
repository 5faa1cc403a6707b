#pragma once
// Service states, control codes and the status a service reports, numbered as
// the Windows service manager numbers them.
#include <cstdint>

namespace service_state {
constexpr uint32_t Stopped = 1;
constexpr uint32_t StartPending = 2;
constexpr uint32_t StopPending = 3;
constexpr uint32_t Running = 4;
constexpr uint32_t ContinuePending = 5;
constexpr uint32_t PausePending = 6;
constexpr uint32_t Paused = 7;
inline bool IsPending(uint32_t s) {
  return s == StartPending || s == StopPending || s == ContinuePending || s == PausePending;
}
}  // namespace service_state

namespace service_control {
constexpr uint32_t Stop = 1;
constexpr uint32_t Pause = 2;
constexpr uint32_t Continue = 3;
constexpr uint32_t Interrogate = 4;
constexpr uint32_t Shutdown = 5;
// Stop, pause and continue, shutdown.
constexpr uint32_t AcceptAll = 7;
}  // namespace service_control

constexpr uint32_t kServiceWaitHint = 5000;

// A service that stops without having run reports a failure, so that sc query
// shows it and the service manager's recovery actions can act on it:
// WIN32_EXIT_CODE 1066 (ERROR_SERVICE_SPECIFIC_ERROR) with SERVICE_EXIT_CODE 1,
// the event ID of the error entry that says why the start failed.
constexpr uint32_t kErrorServiceSpecificError = 1066;
constexpr uint32_t kStartFailedExitCode = 1;

struct TServiceStatus {
  uint32_t CurrentState = service_state::Stopped;
  uint32_t ControlsAccepted = 0;
  uint32_t CheckPoint = 0;
  uint32_t WaitHint = kServiceWaitHint;
  uint32_t Win32ExitCode = 0;
  uint32_t ServiceSpecificExitCode = 0;
};

// Passes a status to the service manager; raises Exception when that fails.
class TServiceStatusSink {
 public:
  virtual ~TServiceStatusSink() = default;
  virtual void SetStatus(const TServiceStatus& AStatus) = 0;
};
