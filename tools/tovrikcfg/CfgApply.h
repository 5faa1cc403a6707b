#pragma once
// The running service told to apply its settings file again: after a change
// tovrikcfg saved in the service's own file, and as the command apply.
#include "CfgProgram.h"
#include "CfgServiceControl.h"

// What tovrikcfg says of a saved change when the service reads another file, or none is installed.
extern const char16_t kReadAtNextStart[];

// The running service's part of a change saved in its file.
struct TApplyReport {
  String Out;  // applied, or read at the next start
  String Err;  // saved but not applied: why, and how to apply it; empty when nothing failed
};

// After a change saved in the installed service's file: a stopped service reads
// it at its start, a running one is told to apply it.
TApplyReport ApplyChange(const TServiceControl& AControl);
// With --no-apply the running service is left alone.
extern const char16_t kNotAppliedOnRequest[];
// The command apply: 0 when the service took the control, else 1.
int RunApply(TCfgOutput& AOutput, const TServiceControl& AControl);
