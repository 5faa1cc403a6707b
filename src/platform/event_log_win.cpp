#include <windows.h>

#include <mutex>

#include "platform/event_log.h"
#include "platform/wide_text_win.h"

namespace platform {

struct TEventSource::Impl {
  String Name;
  std::mutex Lock;  // guards Handle: the service thread and the framework both write
  HANDLE Handle = nullptr;
};

TEventSource::TEventSource(String ASourceName) : impl_(std::make_unique<Impl>()) {
  impl_->Name = std::move(ASourceName);
}

TEventSource::~TEventSource() {
  if (impl_->Handle) DeregisterEventSource(impl_->Handle);
}

void TEventSource::Report(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) {
  std::lock_guard<std::mutex> lock(impl_->Lock);
  if (!impl_->Handle) impl_->Handle = RegisterEventSourceW(nullptr, Wide(impl_->Name));
  if (!impl_->Handle) return;
  const wchar_t* strings[1] = {Wide(AMessage)};
  ReportEventW(impl_->Handle, AEventType, ACategory, AEventID, nullptr, 1, 0, strings, nullptr);
}

}  // namespace platform
