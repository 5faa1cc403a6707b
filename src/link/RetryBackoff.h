#pragma once
// The waits between a link's attempts: the first wait, doubled after each
// failed attempt up to a cap, and back to the first once a link has run long
// enough without an error. It never runs out: a link is tried until the
// service stops.
#include <cstdint>

class TRetryBackoff {
 public:
  TRetryBackoff(int32_t AFirstMs, int32_t AMaxMs);
  // The wait before the next attempt; the one after it is doubled.
  int32_t Next();
  // After a link ran long enough without an error: the next wait is the first.
  void Reset() { FNextMs = FFirstMs; }
  int32_t Attempts() const { return FAttempts; }
  // A new cap (the settings read again): a wait above it comes down to it.
  void SetMax(int32_t AMaxMs) {
    FMaxMs = AMaxMs;
    if (FNextMs > FMaxMs) FNextMs = FMaxMs;
  }
  int32_t Max() const { return FMaxMs; }

 private:
  int32_t FFirstMs;
  int32_t FMaxMs;
  int32_t FNextMs;
  int32_t FAttempts = 0;  // failed attempts so far, for the state and the log
};
