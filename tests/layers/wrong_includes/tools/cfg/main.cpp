// Right: tools stand on settings; a header of their own folder is theirs.
#include "local.h"
#include "settings/device.h"
