#include "link/RetryBackoff.h"

#include <algorithm>

TRetryBackoff::TRetryBackoff(int32_t AFirstMs, int32_t AMaxMs)
    : FFirstMs(std::max<int32_t>(AFirstMs, 0)), FMaxMs(std::max(AMaxMs, FFirstMs)), FNextMs(FFirstMs) {}

int32_t TRetryBackoff::Next() {
  const int32_t wait = FNextMs;
  // Doubled without overflow: a cap near the top of the range stays the cap.
  FNextMs = FNextMs > FMaxMs / 2 ? FMaxMs : std::max(FNextMs * 2, 1);
  FNextMs = std::min(FNextMs, FMaxMs);
  if (FAttempts < INT32_MAX) ++FAttempts;
  return wait;
}
