#include "platform/file_io_seam.h"

#include <atomic>

namespace platform {
namespace {
// Set by tests on one thread, read by the writer; atomic so that a test
// running writers on other threads stays well defined.
std::atomic<long long> gFailAfter{-1};
}  // namespace

void SimulateWriteFailureAfter(long long ABytes) { gFailAfter.store(ABytes); }

size_t AllowedWrite(size_t AWanted, bool& AFail) {
  long long left = gFailAfter.load();
  AFail = false;
  if (left < 0) return AWanted;
  if (static_cast<unsigned long long>(left) >= AWanted) {
    gFailAfter.store(left - static_cast<long long>(AWanted));
    return AWanted;
  }
  gFailAfter.store(-1);  // one failure per setting
  AFail = true;
  return static_cast<size_t>(left);
}

}  // namespace platform
