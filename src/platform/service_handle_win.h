#pragma once
// Service-manager handles for the queries of an installed service (Windows only).
#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/service_query.h"
#include "platform/text.h"
#include "platform/wide_text_win.h"

namespace platform {

struct ServiceHandleCloser {
  void operator()(SC_HANDLE h) const { CloseServiceHandle(h); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

inline ServiceQueryStatus StatusOfLastError() {
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return ServiceQueryStatus::AccessDenied;
    case ERROR_SERVICE_DOES_NOT_EXIST:
      return ServiceQueryStatus::NotInstalled;
    default:
      return ServiceQueryStatus::Unavailable;
  }
}

// The manager and the named service opened for Access; both close when it
// leaves scope. When Service is empty, Status says why.
struct OpenedService {
  ServiceHandle Manager;
  ServiceHandle Service;
  ServiceQueryStatus Status = ServiceQueryStatus::Unavailable;
};

inline OpenedService OpenInstalledService(const String& serviceName, DWORD Access) {
  OpenedService opened;
  opened.Manager.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!opened.Manager) {
    opened.Status = StatusOfLastError();
    return opened;
  }
  opened.Service.reset(OpenServiceW(opened.Manager.get(), Wide(serviceName), Access));
  if (!opened.Service) opened.Status = StatusOfLastError();
  return opened;
}

}  // namespace platform
