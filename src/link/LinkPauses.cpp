/*
 * Holds one process-wide set of pauses; readers get a copy taken under the lock, so no half-made
 * change is seen.
 */
#include "link/LinkPauses.h"

#include <mutex>

namespace {
std::mutex gLock;  // guards gPauses
TLinkPauses gPauses;
}  // namespace

TLinkPauses GetLinkPauses() {
  std::lock_guard<std::mutex> lock(gLock);
  return gPauses;
}

void SetLinkPauses(const TLinkPauses& AValue) {
  std::lock_guard<std::mutex> lock(gLock);
  gPauses = AValue;
}

// Rounds up to whole seconds: 1500 ms gives 2, 1000 gives 1.
int32_t StopLimitSeconds(const TLinkPauses& APauses) { return (APauses.StopLimitMs + 999) / 1000; }
