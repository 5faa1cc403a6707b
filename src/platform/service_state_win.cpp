/*
 * Reads a service's current state in one pass: OpenInstalledService yields the handle,
 * QueryServiceStatusEx fills a fixed-size record, and StateOf maps its state code to the portable
 * enum. A failure at either step returns early with State still Stopped and ProcessId still 0, so
 * callers must check Status before believing them.
 */
#include "platform/service_state.h"

#include <windows.h>

#include "platform/service_handle_win.h"

namespace platform {

namespace {

TServiceRunState StateOf(DWORD AState) {
  switch (AState) {
    case SERVICE_START_PENDING:
      return TServiceRunState::StartPending;
    case SERVICE_STOP_PENDING:
      return TServiceRunState::StopPending;
    case SERVICE_RUNNING:
      return TServiceRunState::Running;
    case SERVICE_CONTINUE_PENDING:
      return TServiceRunState::ContinuePending;
    case SERVICE_PAUSE_PENDING:
      return TServiceRunState::PausePending;
    case SERVICE_PAUSED:
      return TServiceRunState::Paused;
    // SERVICE_STOPPED lands here, along with any code not listed above.
    default:
      return TServiceRunState::Stopped;
  }
}

}  // namespace

TServiceStateResult QueryServiceState(const String& AServiceName) {
  TServiceStateResult result;
  const TOpenedService opened = OpenInstalledService(AServiceName, SERVICE_QUERY_STATUS);
  if (!opened.Service) {
    result.Status = opened.Status;
    return result;
  }
  SERVICE_STATUS_PROCESS status = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(opened.Service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                            sizeof status, &needed)) {
    // Read at once, while the handles are still open, since closing them could change the last
    // error.
    result.Status = StatusOfLastError();
    return result;
  }
  result.Status = TServiceQueryStatus::Found;
  result.State = StateOf(status.dwCurrentState);
  result.ProcessId = status.dwProcessId;
  return result;
}

}  // namespace platform
