#include "platform/service_state.h"

namespace platform {

// No Windows service manager here: the state of a service is never known.
ServiceStateResult QueryServiceState(const String&) { return {}; }

}  // namespace platform
