/*
 * Starts threads through one gate that first asks an optional hook whether this start has to fail.
 */
#include "platform/thread_launch.h"

#include <mutex>
#include <system_error>

namespace {
std::mutex gLock;  // guards gFault
std::function<bool()> gFault;

bool LaunchMustFail() {
  std::lock_guard<std::mutex> lock(gLock);
  // The hook runs with gLock held, so it must not call LaunchThread or SetThreadLaunchFault.
  return gFault && gFault();
}
}  // namespace

std::thread LaunchThread(std::function<void()> ABody) {
  if (LaunchMustFail()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::move(ABody));
}

void SetThreadLaunchFault(std::function<bool()> AFault) {
  std::lock_guard<std::mutex> lock(gLock);
  gFault = std::move(AFault);
}
