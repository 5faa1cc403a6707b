#pragma once
// The collision tests of the service's read, in their order: a register that
// shares a COM number, a TCP port or an address with one accepted before it
// is skipped, and the earlier one wins.
#include <cstdint>

#include "settings/PPPDevice.h"
#include "settings/RegisterHolders.h"
#include "settings/SectionSkip.h"

struct TReadCollision {
  TSkipReason Reason = TSkipReason::NotRegisterSection;
  uint32_t Holder = TRegisterHolders::kNone;  // position of the register holding the value, if any
};

// True when Device collides with the registers of Holders; Found says with what.
bool FindReadCollision(const TPPPDevice& ADevice, const TRegisterHolders& AHolders, TReadCollision& AFound);
