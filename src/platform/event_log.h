#pragma once
// Entries in the Windows event log.
#include <cstdint>
#include <memory>

#include "platform/text.h"

namespace platform {

// An event source on the local computer, registered on first use and kept
// until destruction. Writes never raise.
class TEventSource {
 public:
  explicit TEventSource(String ASourceName);
  ~TEventSource();
  TEventSource(const TEventSource&) = delete;
  TEventSource& operator=(const TEventSource&) = delete;

  // One entry: one insertion string, no user, no raw data.
  void Report(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace platform
