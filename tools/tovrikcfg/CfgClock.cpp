/*
 * Backs the waits with the platform's steady clock and a sleep of the calling thread, through one
 * shared stateless object made on first use.
 */
#include "CfgClock.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace {

class TSystemClock : public TCfgClock {
 public:
  int64_t SteadyMilliseconds() const override { return platform::SteadyMilliseconds(); }
  void Sleep(int32_t AMilliseconds) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
  }
};

}  // namespace

const TCfgClock& SystemClock() {
  static const TSystemClock kClock;
  return kClock;
}
