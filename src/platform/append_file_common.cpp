// What opening and writing an append file is on every system, with the faults
// tests simulate; the system calls are in append_file_posix and append_file_win.
#include <atomic>

#include "platform/append_file.h"

namespace platform {
namespace {
// Set by tests on one thread, read by every writer: atomic, and read once per
// write, which costs a writer nothing it would notice.
std::atomic<TAppendFault> gFault{TAppendFault::None};
std::atomic<long long> gFailures{0};
std::atomic<long long> gHolds{0};
std::atomic<long long> gHeldOpens{0};

// Counts an open that failed as held when AHeld is set; returns AHeld.
bool CountHeld(bool AHeld) {
  if (AHeld) gHeldOpens.fetch_add(1);
  return AHeld;
}

// True when this open is to fail as held (one of the simulated holds is used up).
bool TakeSimulatedHold() {
  long long left = gHolds.load(std::memory_order_relaxed);
  while (left > 0)
    if (gHolds.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

// The part of AWanted bytes that may be written: all of them unless a fault is
// simulated, and then fewer, which reports the write failed.
size_t AllowedAppend(size_t AWanted) {
  const TAppendFault fault = gFault.load(std::memory_order_relaxed);
  if (fault == TAppendFault::None) return AWanted;
  gFailures.fetch_add(1);
  return fault == TAppendFault::Short ? AWanted / 2 : 0;
}

}  // namespace

bool TAppendFile::Open(const String& AFileName) {
  if (IsOpen()) return true;
  bool held = TakeSimulatedHold();
  if (!held) FHandle = OpenAtEnd(AFileName, held);
  FHeld = CountHeld(held);
  return IsOpen();
}

size_t TAppendFile::Write(const char* AData, size_t ASize) {
  if (!IsOpen() || ASize == 0) return 0;
  const size_t allowed = AllowedAppend(ASize);
  return allowed == 0 ? 0 : WriteAtEnd(AData, allowed);
}

void SimulateAppendFault(TAppendFault AFault) {
  gFailures.store(0);
  gFault.store(AFault);
}

long long SimulatedAppendFailures() { return gFailures.load(); }

void SimulateHeldOpens(long long ACount) { gHolds.store(ACount); }

long long SimulatedHoldsLeft() { return gHolds.load(); }

long long HeldOpens() { return gHeldOpens.load(); }

}  // namespace platform
