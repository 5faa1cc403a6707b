#include "platform/service_control.h"

namespace platform {

// No Windows service manager here: there is no service to tell.
TServiceControlResult SendParamChange(const String&) { return {TServiceControlStatus::Unavailable, String()}; }

}  // namespace platform
