#include <atomic>
#include <mutex>

#include "platform/file_system_seam.h"

namespace platform {
namespace {
// Set by tests, read by every rename and deletion of the log's files: rare
// enough that a lock costs nothing.
std::mutex gRefusedLock;
String gRefused;
std::atomic<long long> gFailedRenames{0};
}  // namespace

void SimulateRenameRefused(const String& APath) {
  std::lock_guard<std::mutex> guard(gRefusedLock);
  gRefused = APath;
}

long long FailedRenames() { return gFailedRenames.load(); }

bool IsRenameRefused(const String& APath) {
  std::lock_guard<std::mutex> guard(gRefusedLock);
  return !gRefused.empty() && gRefused == APath;
}

bool CountFailedRename() {
  gFailedRenames.fetch_add(1);
  return false;
}

}  // namespace platform
