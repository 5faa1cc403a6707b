#pragma once
// What a link worker tells of its link as it changes: the phase, the attempts
// made, the last error. Told on the link's thread, and only on a change (a
// repeated run error once a minute, with its count), so a running link costs
// nothing.
#include <cstdint>
#include <functional>

#include "platform/text.h"
#include "settings/LinkStateRecord.h"

struct TLinkState {
  TLinkPhase Phase = TLinkPhase::Starting;
  int32_t Attempts = 0;     // initialisations tried
  String LastError;         // empty while there has been none
  int64_t ErrorSerial = 0;  // grows each time LastError is seen again
  int32_t RetryInMs = 0;    // Retrying: the wait before the next try
};

using TLinkStateHandler = std::function<void(const TLinkState&)>;
