#include "platform/service_state.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace platform {

namespace {

struct ServiceHandleCloser {
  void operator()(SC_HANDLE h) const { CloseServiceHandle(h); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

ServiceQueryStatus StatusOfLastError() {
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: return ServiceQueryStatus::AccessDenied;
    case ERROR_SERVICE_DOES_NOT_EXIST: return ServiceQueryStatus::NotInstalled;
    default: return ServiceQueryStatus::Unavailable;
  }
}

ServiceRunState StateOf(DWORD State) {
  switch (State) {
    case SERVICE_START_PENDING: return ServiceRunState::StartPending;
    case SERVICE_STOP_PENDING: return ServiceRunState::StopPending;
    case SERVICE_RUNNING: return ServiceRunState::Running;
    case SERVICE_CONTINUE_PENDING: return ServiceRunState::ContinuePending;
    case SERVICE_PAUSE_PENDING: return ServiceRunState::PausePending;
    case SERVICE_PAUSED: return ServiceRunState::Paused;
    default: return ServiceRunState::Stopped;
  }
}

}  // namespace

ServiceStateResult QueryServiceState(const String& serviceName) {
  ServiceStateResult result;
  const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    result.Status = StatusOfLastError();
    return result;
  }
  const ServiceHandle service(
      OpenServiceW(manager.get(), reinterpret_cast<const wchar_t*>(serviceName.c_str()), SERVICE_QUERY_STATUS));
  if (!service) {
    result.Status = StatusOfLastError();
    return result;
  }
  SERVICE_STATUS_PROCESS status = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                            &needed)) {
    result.Status = StatusOfLastError();
    return result;
  }
  result.Status = ServiceQueryStatus::Found;
  result.State = StateOf(status.dwCurrentState);
  result.ProcessId = status.dwProcessId;
  return result;
}

}  // namespace platform
