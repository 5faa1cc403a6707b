#pragma once
// What the state file's freshness vouches for beyond its writer: the service
// thread is not stuck in one control (a reload hung behind a link), and the
// firewall keeper's thread still goes round. The writer asks before every
// write and writes nothing while either is stuck, so the record goes stale
// and tovrikcfg status says so.
#include <atomic>
#include <cstdint>

#include "platform/clock.h"
#include "platform/text.h"

class TServiceLiveness {
 public:
  // The service thread enters and leaves a start, a reload or a stop.
  void Busy(int64_t ANowMs) { FBusySinceMs = ANowMs; }
  void Idle() { FBusySinceMs = -1; }
  // The keeper's thread went round.
  void KeeperBeat(int64_t ANowMs) { FKeeperBeatMs = ANowMs; }
  // Empty while both are alive; else what is stuck, for the log.
  String Stuck(int64_t ANowMs) const;

  // Longer than a stop (30 s + 15 s) or a reload of many registers takes.
  static constexpr int64_t kBusyLimitMs = 300000;
  // The keeper's thread goes round at least every 10 s.
  static constexpr int64_t kKeeperSilenceMs = 60000;

 private:
  std::atomic<int64_t> FBusySinceMs{-1};
  std::atomic<int64_t> FKeeperBeatMs{-1};  // -1: no keeper yet
};

// The service thread in one control, for as long as the scope lasts.
class TBusyScope {
 public:
  explicit TBusyScope(TServiceLiveness& AL) : FLiveness(AL) { FLiveness.Busy(platform::SteadyMilliseconds()); }
  ~TBusyScope() { FLiveness.Idle(); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TServiceLiveness& FLiveness;
};
