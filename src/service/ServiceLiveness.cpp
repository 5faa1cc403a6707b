/*
 * Compares two stored times with the caller's clock and names the first overrun, the service
 * thread's before the keeper's; exactly 300000 ms busy still passes.
 */
#include "service/ServiceLiveness.h"

String TServiceLiveness::Stuck(int64_t ANowMs) const {
  const int64_t busy = FBusySinceMs.load();
  if (busy >= 0 && ANowMs - busy > kBusyLimitMs)
    return u"the service thread has been in one control for " + IntToString((ANowMs - busy) / 1000) + u" s";
  const int64_t beat = FKeeperBeatMs.load();
  if (beat >= 0 && ANowMs - beat > kKeeperSilenceMs)
    return u"the firewall keeper's thread has not gone round for " + IntToString((ANowMs - beat) / 1000) + u" s";
  return String();
}
