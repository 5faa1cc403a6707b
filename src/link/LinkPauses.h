#pragma once
// The worker's fixed pauses. They are the system's behaviour; tests and the
// benchmark may shorten them, the product never changes them.
#include <cstdint>

struct TLinkPauses {
  int32_t StartMs = 1000;    // Start's pause after starting the thread
  int32_t StopPollMs = 100;  // Stop's polling of the thread's end
  int32_t SettleMs = 500;    // Stop's pause before the context is released
  int32_t RunErrorMs = 500;  // the body's pause after a run error
  // A library whose run ignores the stop must not hold the service: after this
  // long Stop gives the link up and leaves its thread behind.
  int32_t StopLimitMs = 30000;
  int32_t StopProgressMs = 1000;  // how often Stop's wait tells its caller it goes on
  // A link is tried again until the service stops: after a refused
  // initialisation, or a context whose runs returned only errors for
  // ErrorWindowMs, the worker waits RetryFirstMs, doubled after each failed
  // attempt up to RetryMaxMs, and back to the first once a link has run
  // HealthyMs without an error.
  int32_t RetryFirstMs = 5000;
  int32_t RetryMaxMs = 60000;
  int32_t ErrorWindowMs = 60000;
  int32_t HealthyMs = 300000;
  int32_t ErrorCountMs = 60000;    // how often a run of equal run errors is counted in the log
  int32_t OutageReportMs = 30000;  // a link down this long is told to the event log
};

// The stop limit in whole seconds, rounded up, as the log and the event log name it.
int32_t StopLimitSeconds(const TLinkPauses& APauses);

TLinkPauses GetLinkPauses();
void SetLinkPauses(const TLinkPauses& AValue);
