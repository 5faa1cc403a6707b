#pragma once
// Wrong: the service framework knows no register.
#include "../../settings/device.h"
#include "platform/text.h"
