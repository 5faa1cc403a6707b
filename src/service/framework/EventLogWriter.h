#pragma once
// The event log as the framework and the module write to it: one entry under
// the service's source. The service run passes the Windows event log, the
// tests a recording fake.
#include <cstdint>

#include "platform/event_type.h"
#include "platform/text.h"

class TEventLogWriter {
 public:
  virtual ~TEventLogWriter() = default;
  virtual void WriteEvent(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) = 0;
};
