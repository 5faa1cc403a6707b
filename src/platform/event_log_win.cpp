/*
 * Writes entries to the Windows event log through one source handle, which the first report
 * registers and the destructor releases.
 */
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

TEventSource::TEventSource(String ASourceName) : FImpl(std::make_unique<Impl>()) {
  FImpl->Name = std::move(ASourceName);
}

// Takes no lock, so no Report may still be running.
TEventSource::~TEventSource() {
  if (FImpl->Handle) DeregisterEventSource(FImpl->Handle);
}

void TEventSource::Report(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  if (!FImpl->Handle) FImpl->Handle = RegisterEventSourceW(nullptr, Wide(FImpl->Name));
  // Without a handle this entry is dropped; the next Report tries to register again.
  if (!FImpl->Handle) return;
  const wchar_t* strings[1] = {Wide(AMessage)};
  ReportEventW(FImpl->Handle, AEventType, ACategory, AEventID, nullptr, 1, 0, strings, nullptr);
}

}  // namespace platform
