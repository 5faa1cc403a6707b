#include "platform/service_recovery.h"

namespace platform {

// There is no Windows service manager here.
TServiceRecoveryResult QueryServiceRecovery(const String&) { return {}; }

}  // namespace platform
