#include <atomic>

#include "platform/append_file_seam.h"

namespace platform {
namespace {
// Set by tests on one thread, read by every writer: atomic, and read once per
// write, which costs a writer nothing it would notice.
std::atomic<TAppendFault> gFault{TAppendFault::None};
std::atomic<long long> gFailures{0};
std::atomic<long long> gHolds{0};
std::atomic<long long> gHeldOpens{0};
}  // namespace

void SimulateAppendFault(TAppendFault AFault) {
  gFailures.store(0);
  gFault.store(AFault);
}

long long SimulatedAppendFailures() { return gFailures.load(); }

void SimulateHeldOpens(long long ACount) { gHolds.store(ACount); }

long long SimulatedHoldsLeft() { return gHolds.load(); }

long long HeldOpens() { return gHeldOpens.load(); }

bool CountHeld(bool AHeld) {
  if (AHeld) gHeldOpens.fetch_add(1);
  return AHeld;
}

bool TakeSimulatedHold() {
  long long left = gHolds.load(std::memory_order_relaxed);
  while (left > 0)
    if (gHolds.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

size_t AllowedAppend(size_t AWanted, bool& AFail) {
  const TAppendFault fault = gFault.load(std::memory_order_relaxed);
  AFail = fault != TAppendFault::None;
  if (!AFail) return AWanted;
  gFailures.fetch_add(1);
  return fault == TAppendFault::Short ? AWanted / 2 : 0;
}

}  // namespace platform
