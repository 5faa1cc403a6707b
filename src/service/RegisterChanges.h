#pragma once
// What a settings file read again asks of the running registers, register by
// register (a register is its COM number): the gone are stopped, the new
// started, the changed restarted on their new record, the same left alone.
#include <vector>

#include "settings/PPPDevice.h"

struct TRegisterChange {
  TPPPDevice Old;
  TPPPDevice New;
};

struct TRegisterChanges {
  std::vector<TPPPDevice> Gone;          // in the running order
  std::vector<TRegisterChange> Changed;  // in the file's order
  std::vector<TPPPDevice> Added;         // in the file's order
  std::vector<TPPPDevice> Kept;          // in the file's order
  bool None() const { return Gone.empty() && Changed.empty() && Added.empty(); }
};

// ARunning and AWanted each hold a COM number once, as a settings read gives them.
TRegisterChanges CompareRegisters(const std::vector<TPPPDevice>& ARunning, const std::vector<TPPPDevice>& AWanted);
