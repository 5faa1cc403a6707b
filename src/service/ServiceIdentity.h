#pragma once
// Who the service is to the system: the names, the registry values written at
// installation and the recovery actions. The installer package is generated
// from this file too (packaging/CMakeLists.txt reads the lines below), so the
// package and /install install the same service: keep each value on one line
// in the form shown.
#include <cstdint>

#include "platform/service_recovery.h"

namespace service_identity {

constexpr char16_t kServiceName[] = u"tovrikservice";
constexpr char16_t kDisplayName[] = u"Velmora:  Tovrik service";
constexpr char16_t kDescription[] = u"Velmora: Tovrik service";
constexpr char16_t kApplicationTitle[] = u"Velmora Tovrik service";
// Counted from HKEY_LOCAL_MACHINE; its last element is the service name.
constexpr char16_t kEventLogKey[] = u"\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\tovrikservice";
// Error, warning and information.
constexpr uint32_t kTypesSupported = 7;

// Recovery: restart after a minute on the first and the second failure, then
// nothing until a day has passed without a failure, so that a crash does not
// leave the registers offline while a crash loop does not spin.
constexpr uint32_t kRestartDelayMs = 60000;
constexpr uint32_t kRecoveryResetSeconds = 86400;

inline platform::TServiceRecovery Recovery() {
  using platform::TRecoveryActionType;
  return {kRecoveryResetSeconds,
          {{TRecoveryActionType::Restart, kRestartDelayMs},
           {TRecoveryActionType::Restart, kRestartDelayMs},
           {TRecoveryActionType::None, 0}},
          true};
}

}  // namespace service_identity
