#pragma once
// Service-manager handles for the queries of an installed service (Windows only).
#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/service_query.h"
#include "platform/text.h"
#include "platform/wide_text_win.h"

namespace platform {

struct TServiceHandleCloser {
  void operator()(SC_HANDLE AH) const { CloseServiceHandle(AH); }
};
using TServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, TServiceHandleCloser>;

inline TServiceQueryStatus StatusOfLastError() {
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return TServiceQueryStatus::AccessDenied;
    case ERROR_SERVICE_DOES_NOT_EXIST:
      return TServiceQueryStatus::NotInstalled;
    default:
      return TServiceQueryStatus::Unavailable;
  }
}

// The manager and the named service opened for AAccess; both close when it
// leaves scope. When Service is empty, Status says why.
struct TOpenedService {
  TServiceHandle Manager;
  TServiceHandle Service;
  TServiceQueryStatus Status = TServiceQueryStatus::Unavailable;
};

inline TOpenedService OpenInstalledService(const String& AServiceName, DWORD AAccess) {
  TOpenedService opened;
  opened.Manager.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!opened.Manager) {
    opened.Status = StatusOfLastError();
    return opened;
  }
  opened.Service.reset(OpenServiceW(opened.Manager.get(), Wide(AServiceName), AAccess));
  if (!opened.Service) opened.Status = StatusOfLastError();
  return opened;
}

}  // namespace platform
