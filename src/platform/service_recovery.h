#pragma once
// What the service manager does when a service fails: its recovery actions.
#include <cstdint>
#include <vector>

#include "platform/service_query.h"
#include "platform/text.h"

namespace platform {

enum class TRecoveryActionType { None, Restart, Reboot, RunCommand };

struct TRecoveryAction {
  TRecoveryActionType Type = TRecoveryActionType::None;
  uint32_t DelayMs = 0;
  bool operator==(const TRecoveryAction& AO) const { return Type == AO.Type && DelayMs == AO.DelayMs; }
};

struct TServiceRecovery {
  // Failures are counted from 0 again after this many seconds without one.
  uint32_t ResetPeriodSeconds = 0;
  // For the first failure, the second, ...; the last one also for every later failure.
  std::vector<TRecoveryAction> Actions;
  // Also when the service stops by itself with an exit code, not only when it crashes.
  bool OnNonCrashFailures = false;
  bool operator==(const TServiceRecovery& AO) const {
    return ResetPeriodSeconds == AO.ResetPeriodSeconds && Actions == AO.Actions &&
           OnNonCrashFailures == AO.OnNonCrashFailures;
  }
};

struct TServiceRecoveryResult {
  TServiceQueryStatus Status = TServiceQueryStatus::Unavailable;  // Found: Recovery holds
  TServiceRecovery Recovery;
};

// The recovery actions the service manager keeps for a service. Never raises;
// every handle taken is closed before it returns.
TServiceRecoveryResult QueryServiceRecovery(const String& AServiceName);

}  // namespace platform
