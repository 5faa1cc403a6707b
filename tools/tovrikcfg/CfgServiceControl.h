#pragma once
// What tovrikcfg asks of the installed service besides where its file is:
// whether it runs (and its process with it), and that it apply its settings
// file again. Tests give their own answers, so that no service manager is
// needed to run them.
#include "platform/process.h"
#include "platform/service_control.h"
#include "platform/service_state.h"
#include "platform/text.h"

class TServiceControl {
 public:
  virtual ~TServiceControl() = default;
  // Neither raises; failure shows in the status.
  virtual platform::TServiceStateResult QueryState(const String& AServiceName) const = 0;
  virtual platform::TServiceControlResult SendParamChange(const String& AServiceName) const = 0;
  // Whether the process the service manager names runs: under Wine it may
  // name one that was killed.
  virtual platform::TProcessLiveness ProcessLiveness(uint32_t AProcessId) const = 0;
};

// The system's own service manager (none on POSIX: nothing is ever sent).
const TServiceControl& SystemServiceControl();
