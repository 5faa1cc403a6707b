#pragma once
// What the service manager does when a service fails: its recovery actions.
#include <cstdint>
#include <vector>

#include "platform/service_query.h"
#include "platform/text.h"

namespace platform {

enum class RecoveryActionType { None, Restart, Reboot, RunCommand };

struct RecoveryAction {
  RecoveryActionType Type = RecoveryActionType::None;
  uint32_t DelayMs = 0;
  bool operator==(const RecoveryAction& o) const { return Type == o.Type && DelayMs == o.DelayMs; }
};

struct ServiceRecovery {
  // Failures are counted from 0 again after this many seconds without one.
  uint32_t ResetPeriodSeconds = 0;
  // For the first failure, the second, ...; the last one also for every later failure.
  std::vector<RecoveryAction> Actions;
  // Also when the service stops by itself with an exit code, not only when it crashes.
  bool OnNonCrashFailures = false;
  bool operator==(const ServiceRecovery& o) const {
    return ResetPeriodSeconds == o.ResetPeriodSeconds && Actions == o.Actions &&
           OnNonCrashFailures == o.OnNonCrashFailures;
  }
};

struct ServiceRecoveryResult {
  ServiceQueryStatus Status = ServiceQueryStatus::Unavailable;  // Found: Recovery holds
  ServiceRecovery Recovery;
};

// The recovery actions the service manager keeps for a service. Never raises;
// every handle taken is closed before it returns.
ServiceRecoveryResult QueryServiceRecovery(const String& serviceName);

}  // namespace platform
