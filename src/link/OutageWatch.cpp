/*
 * Holds one outage as two flags: Down opens it, DownDue marks it reported, and Up clears both.
 */
#include "link/OutageWatch.h"

#include <algorithm>

void TOutageWatch::Down(const String& ACause, int64_t ASinceMs) {
  if (!FDown) {
    FDown = true;
    FReported = false;
    FSinceMs = ASinceMs;
  }
  FCause = ACause;
}

bool TOutageWatch::Up() {
  const bool due = FDown && FReported;
  FDown = false;
  FReported = false;
  return due;
}

bool TOutageWatch::DownDue(int64_t ANowMs, String& ACause) {
  // With a limit of 30000, an outage since 1000 is due at 31000, not at 30999.
  if (!FDown || FReported || ANowMs - FSinceMs < FReportAfterMs) return false;
  FReported = true;
  ACause = FCause;
  return true;
}

int64_t TOutageWatch::MsUntilDue(int64_t ANowMs) const {
  if (!FDown || FReported) return -1;
  return std::max<int64_t>(FSinceMs + FReportAfterMs - ANowMs, 0);
}
