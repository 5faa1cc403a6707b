#pragma once
// Service states, control codes and the status a service reports, numbered as
// the Windows service manager numbers them.
#include <cstdint>

namespace service_state {
constexpr uint32_t kStopped = 1;
constexpr uint32_t kStartPending = 2;
constexpr uint32_t kStopPending = 3;
constexpr uint32_t kRunning = 4;
constexpr uint32_t kContinuePending = 5;
constexpr uint32_t kPausePending = 6;
constexpr uint32_t kPaused = 7;
inline bool IsPending(uint32_t AS) {
  return AS == kStartPending || AS == kStopPending || AS == kContinuePending || AS == kPausePending;
}
}  // namespace service_state

namespace service_control {
constexpr uint32_t kStop = 1;
constexpr uint32_t kPause = 2;
constexpr uint32_t kContinue = 3;
constexpr uint32_t kInterrogate = 4;
constexpr uint32_t kShutdown = 5;
// The service's parameters changed: it reads its settings again.
constexpr uint32_t kParamChange = 6;
// Stop, pause and continue, shutdown, parameters changed.
constexpr uint32_t kAcceptAll = 15;
}  // namespace service_control

constexpr uint32_t kServiceWaitHint = 5000;

// A service that stops without having run reports a failure, so that sc query
// shows it and the service manager's recovery actions can act on it:
// WIN32_EXIT_CODE 1066 (ERROR_SERVICE_SPECIFIC_ERROR) with SERVICE_EXIT_CODE 1,
// the event ID of the error entry that says why the start failed.
constexpr uint32_t kErrorServiceSpecificError = 1066;
constexpr uint32_t kStartFailedExitCode = 1;

struct TServiceStatus {
  uint32_t CurrentState = service_state::kStopped;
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
