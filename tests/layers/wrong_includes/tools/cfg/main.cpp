// Right: tools stand on settings and read the service's identity; a header of
// their own folder is theirs.
#include "identity/names.h"
#include "local.h"
#include "settings/device.h"
