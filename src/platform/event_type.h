#pragma once
// The types of an event-log entry as the system numbers them: the service
// writes its entries with them and tovrikcfg reads them back.
#include <cstdint>

namespace event_type {
inline constexpr uint16_t kError = 1;
inline constexpr uint16_t kWarning = 2;
inline constexpr uint16_t kInformation = 4;
}  // namespace event_type
