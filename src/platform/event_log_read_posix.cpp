#include "platform/event_log_read.h"

namespace platform {

// There is no Windows event log to read here.
TEventLogReadResult ReadNewestEvent(const String&, uint16_t) { return {}; }

}  // namespace platform
