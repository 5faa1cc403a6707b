#include "platform/file_io_seam.h"

#include <atomic>

namespace platform {
namespace {
// Set by tests on one thread, read by the writer; atomic so that a test
// running writers on other threads stays well defined.
std::atomic<long long> g_failAfter{-1};
}  // namespace

void SimulateWriteFailureAfter(long long Bytes) { g_failAfter.store(Bytes); }

size_t AllowedWrite(size_t Wanted, bool& Fail) {
  long long left = g_failAfter.load();
  Fail = false;
  if (left < 0) return Wanted;
  if (static_cast<unsigned long long>(left) >= Wanted) {
    g_failAfter.store(left - static_cast<long long>(Wanted));
    return Wanted;
  }
  g_failAfter.store(-1);  // one failure per setting
  Fail = true;
  return static_cast<size_t>(left);
}

}  // namespace platform
