#include "platform/service_query.h"

namespace platform {

// There is no Windows service manager here: no service is ever found, so a
// configuring program must be told the settings file by name.
TServiceQueryResult QueryServiceBinaryPath(const String&) { return {TServiceQueryStatus::Unavailable, String()}; }

}  // namespace platform
