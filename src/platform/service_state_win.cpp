#include "platform/service_state.h"

#include <windows.h>

#include "platform/service_handle_win.h"

namespace platform {

namespace {

ServiceRunState StateOf(DWORD State) {
  switch (State) {
    case SERVICE_START_PENDING:
      return ServiceRunState::StartPending;
    case SERVICE_STOP_PENDING:
      return ServiceRunState::StopPending;
    case SERVICE_RUNNING:
      return ServiceRunState::Running;
    case SERVICE_CONTINUE_PENDING:
      return ServiceRunState::ContinuePending;
    case SERVICE_PAUSE_PENDING:
      return ServiceRunState::PausePending;
    case SERVICE_PAUSED:
      return ServiceRunState::Paused;
    default:
      return ServiceRunState::Stopped;
  }
}

}  // namespace

ServiceStateResult QueryServiceState(const String& serviceName) {
  ServiceStateResult result;
  const OpenedService opened = OpenInstalledService(serviceName, SERVICE_QUERY_STATUS);
  if (!opened.Service) {
    result.Status = opened.Status;
    return result;
  }
  SERVICE_STATUS_PROCESS status = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(opened.Service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                            sizeof status, &needed)) {
    result.Status = StatusOfLastError();
    return result;
  }
  result.Status = ServiceQueryStatus::Found;
  result.State = StateOf(status.dwCurrentState);
  result.ProcessId = status.dwProcessId;
  return result;
}

}  // namespace platform
