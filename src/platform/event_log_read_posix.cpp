#include "platform/event_log_read.h"

namespace platform {

// There is no Windows event log to read here.
EventLogReadResult ReadNewestEvent(const String&, uint16_t) {
  EventLogReadResult result;
  result.Error = u"no event log on this system";
  return result;
}

}  // namespace platform
