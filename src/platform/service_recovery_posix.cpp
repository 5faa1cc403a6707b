#include "platform/service_recovery.h"

namespace platform {

// There is no Windows service manager here.
ServiceRecoveryResult QueryServiceRecovery(const String&) { return {}; }

}  // namespace platform
