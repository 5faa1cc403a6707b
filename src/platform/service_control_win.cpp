#include "platform/service_control.h"

#include <windows.h>

#include "platform/service_handle_win.h"
#include "platform/system_error.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

TServiceControlResult Failure(DWORD ACode) {
  TServiceControlResult result;
  result.Error = SystemErrorMessage(ACode);
  switch (ACode) {
    case ERROR_SERVICE_DOES_NOT_EXIST:
      result.Status = TServiceControlStatus::NotInstalled;
      break;
    case ERROR_SERVICE_NOT_ACTIVE:
      result.Status = TServiceControlStatus::NotRunning;
      break;
    // Busy with a start or a stop, or a service that never accepts the control.
    case ERROR_SERVICE_CANNOT_ACCEPT_CTRL:
    case ERROR_INVALID_SERVICE_CONTROL:
      result.Status = TServiceControlStatus::NotAccepted;
      break;
    case ERROR_ACCESS_DENIED:
      result.Status = TServiceControlStatus::AccessDenied;
      break;
    default:
      result.Status = TServiceControlStatus::Unavailable;
      break;
  }
  return result;
}

}  // namespace

TServiceControlResult SendParamChange(const String& AServiceName) {
  // The handles close when they leave scope, on every path.
  const TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return Failure(GetLastError());
  // SERVICE_PAUSE_CONTINUE is the right this control asks for.
  const TServiceHandle service(OpenServiceW(manager.get(), Wide(AServiceName), SERVICE_PAUSE_CONTINUE));
  if (!service) return Failure(GetLastError());
  SERVICE_STATUS status = {};
  if (!ControlService(service.get(), SERVICE_CONTROL_PARAMCHANGE, &status)) return Failure(GetLastError());
  return {TServiceControlStatus::Sent, String()};
}

}  // namespace platform
