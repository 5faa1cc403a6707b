#include "platform/service_query.h"

#include <windows.h>

#include <vector>

#include "platform/service_handle_win.h"
#include "platform/wide_text_win.h"

namespace platform {

TServiceQueryResult QueryServiceBinaryPath(const String& AServiceName) {
  TServiceQueryResult result;
  // The handles close and the buffer is freed when they leave scope, on every path.
  const TOpenedService opened = OpenInstalledService(AServiceName, SERVICE_QUERY_CONFIG);
  if (!opened.Service) {
    result.Status = opened.Status;
    return result;
  }
  DWORD needed = 0;
  QueryServiceConfigW(opened.Service.get(), nullptr, 0, &needed);  // only learns the size
  if (needed < sizeof(QUERY_SERVICE_CONFIGW)) {
    result.Status = StatusOfLastError();
    return result;
  }
  // Whole 8-byte units keep the configuration record suitably aligned.
  std::vector<unsigned long long> buffer((needed + 7) / 8, 0);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!QueryServiceConfigW(opened.Service.get(), config, static_cast<DWORD>(buffer.size() * 8), &needed)) {
    result.Status = StatusOfLastError();
    return result;
  }
  result.Status = TServiceQueryStatus::Found;
  result.BinaryPath = FromWide(config->lpBinaryPathName);
  result.Disabled = config->dwStartType == SERVICE_DISABLED;
  return result;
}

}  // namespace platform
