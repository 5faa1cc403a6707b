#include "platform/service_query.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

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

}  // namespace

ServiceQueryResult QueryServiceBinaryPath(const String& serviceName) {
  ServiceQueryResult result;
  // The handles close and the buffer is freed when they leave scope, on every path.
  const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    result.Status = StatusOfLastError();
    return result;
  }
  const ServiceHandle service(
      OpenServiceW(manager.get(), reinterpret_cast<const wchar_t*>(serviceName.c_str()), SERVICE_QUERY_CONFIG));
  if (!service) {
    result.Status = StatusOfLastError();
    return result;
  }
  DWORD needed = 0;
  QueryServiceConfigW(service.get(), nullptr, 0, &needed);  // only learns the size
  if (needed < sizeof(QUERY_SERVICE_CONFIGW)) {
    result.Status = StatusOfLastError();
    return result;
  }
  // Whole 8-byte units keep the configuration record suitably aligned.
  std::vector<unsigned long long> buffer((needed + 7) / 8, 0);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!QueryServiceConfigW(service.get(), config, static_cast<DWORD>(buffer.size() * 8), &needed)) {
    result.Status = StatusOfLastError();
    return result;
  }
  result.Status = ServiceQueryStatus::Found;
  if (config->lpBinaryPathName != nullptr)
    result.BinaryPath = reinterpret_cast<const char16_t*>(config->lpBinaryPathName);
  return result;
}

}  // namespace platform
