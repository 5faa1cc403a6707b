#include "platform/service_state.h"

namespace platform {

// No Windows service manager here: the state of a service is never known.
TServiceStateResult QueryServiceState(const String&) { return {}; }

}  // namespace platform
