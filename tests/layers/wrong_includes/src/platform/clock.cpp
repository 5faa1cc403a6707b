// Wrong: the platform layer stands on nothing.
#include <vector>

#include "link/worker.h"
#include "platform/text.h"
