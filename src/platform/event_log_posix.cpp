// No event log outside Windows: entries go to standard error.
#include <cstdio>

#include "platform/event_log.h"

namespace platform {

struct TEventSource::Impl {
  String Name;
};

TEventSource::TEventSource(String ASourceName) : FImpl(std::make_unique<Impl>()) {
  FImpl->Name = std::move(ASourceName);
}
TEventSource::~TEventSource() = default;

void TEventSource::Report(const String& AMessage, uint16_t AEventType, uint16_t, uint32_t AEventID) {
  std::fprintf(stderr, "%s [%u/%u] %s\n", Utf16ToUtf8(FImpl->Name).c_str(), unsigned(AEventType), unsigned(AEventID),
               Utf16ToUtf8(AMessage).c_str());
}

}  // namespace platform
