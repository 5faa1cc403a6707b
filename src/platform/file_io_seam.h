#pragma once
// Internal to file_io: how much of a write the simulated failure lets through.
#include <cstddef>

#include "platform/file_io.h"

namespace platform {

// The part of AWanted bytes that may be written; AFail tells that the write must
// then fail as on a full disk.
size_t AllowedWrite(size_t AWanted, bool& AFail);

}  // namespace platform
