#pragma once
// Wrong: the service's identity stands on the platform alone.
#include "platform/text.h"
#include "settings/device.h"
