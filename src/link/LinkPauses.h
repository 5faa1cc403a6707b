#pragma once
// The worker's fixed pauses. They are the system's behaviour; tests and the
// benchmark may shorten them, the product never changes them.
#include <cstdint>

struct TLinkPauses {
  int32_t StartMs = 1000;    // Start's pause after starting the thread
  int32_t StopPollMs = 100;  // Stop's polling of the thread's end
  int32_t SettleMs = 500;    // Stop's pause before the context is released
  int32_t RunErrorMs = 500;  // the body's pause after a run error
};

TLinkPauses GetLinkPauses();
void SetLinkPauses(const TLinkPauses& Value);
