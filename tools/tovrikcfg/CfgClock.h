#pragma once
// The clock of tovrikcfg's waits (a start still under way, the service's word
// that it applied the file): tests move their own, so that no wait takes time.
#include <cstdint>

class TCfgClock {
 public:
  virtual ~TCfgClock() = default;
  // Milliseconds of a clock that never goes back.
  virtual int64_t SteadyMilliseconds() const = 0;
  virtual void Sleep(int32_t AMilliseconds) const = 0;
};

// The system's clock and a real pause.
const TCfgClock& SystemClock();
