#pragma once
// Wrong: the link stands below the service framework.
#include <service/framework/application.h>

#include "settings/device.h"
