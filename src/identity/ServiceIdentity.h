#pragma once
// Who the service is to the system: the names, the settings file, the
// registry values written at installation, the event IDs of its entries and the
// recovery actions. The service, the settings layer and tovrikcfg take them
// from here, and the installer package is generated from this file too
// (packaging/CMakeLists.txt reads the lines below), so the package and
// /install install the same service: keep each value on one line in the form
// shown.
#include <cstdint>

#include "platform/service_recovery.h"

namespace service_identity {

constexpr char16_t kServiceName[] = u"tovrikservice";
constexpr char16_t kDisplayName[] = u"Velmora:  Tovrik service";
constexpr char16_t kDescription[] = u"Velmora: Tovrik service";
constexpr char16_t kApplicationTitle[] = u"Velmora Tovrik service";
// Beside the service's executable; the service reads it at every start.
constexpr char16_t kSettingsFileName[] = u"tovriksvc.ini";
// Beside it too: the register states the running service publishes.
constexpr char16_t kStateFileName[] = u"tovriksvc.state";
// Counted from HKEY_LOCAL_MACHINE; its last element is the service name.
constexpr char16_t kEventLogKey[] = u"\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\tovrikservice";
// Error, warning and information.
constexpr uint32_t kTypesSupported = 7;
// The event ID of the module's own entries: the message table's bare
// insertion (MSG_TEXT in tovriksvc.mc), so the text written is the text shown.
// Both outcomes of a start carry it; tovrikcfg status reads the newest back.
constexpr uint32_t kTextEventId = 1;
// A register's outage (warning, event ID 5) and its end (information, event
// ID 6), for monitoring to watch: MSG_LINK_DOWN and MSG_LINK_UP, each the
// bare insertion too. The severity is in the ID's top bits: 0x80000005 and
// 0x40000006 (decimal here, as the package's build reads these lines).
constexpr uint32_t kLinkDownEventId = 2147483653;
constexpr uint32_t kLinkUpEventId = 1073741830;
// An outage told whose register was then stopped, removed or restarted
// (information, event ID 7: MSG_LINK_ENDED, the bare insertion): monitoring
// that saw event 5 sees its outage closed, as by event 6. 0x40000007.
constexpr uint32_t kLinkEndedEventId = 1073741831;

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
