#pragma once
// The running service told to apply its settings file again: after a change
// tovrikcfg saved in the service's own file, and as the command apply. The
// control is sent only to a service that runs (a start under way is waited
// for), and tovrikcfg says it was applied only once the service has recorded
// the apply in its state file: what it added, changed, removed, what failed.
#include "CfgClock.h"
#include "CfgFileReader.h"
#include "CfgProgram.h"
#include "CfgServiceControl.h"
#include "platform/service_state.h"
#include "settings/ServiceManager.h"

// Exit status of a command whose control reached the service, but whose apply
// the service did not record in time (or cannot record: an older version).
constexpr int kNotConfirmed = 3;

// How long tovrikcfg waits for a start under way, and for the service's record
// of the apply; how often it looks meanwhile.
constexpr int64_t kStartWaitMs = 120 * 1000;
constexpr int64_t kConfirmWaitMs = 60 * 1000;
constexpr int32_t kPollMs = 250;

// What telling the running service needs besides the service manager.
struct TApplySources {
  const TServiceControl& Control;
  const TCfgFileReader& Files;  // the state file's bytes
  const TCfgClock& Clock;
  String StateFile;  // beside the service's executable; empty when the service manager does not tell
};

// What tovrikcfg says of a saved change when the service reads another file, or none is installed.
extern const char16_t kReadAtNextStart[];

// The service manager names the service stopped or stopping (or none): it
// reads the file at its next start, and no control is sent.
bool ServiceNotRunning(const platform::TServiceStateResult& AState);

// After a change saved in the installed service's file: a stopped service reads
// it at its start, a running one is told to apply it. The exit status: 0 when
// applied (or read at the next start), 1 when not applied, refused or a
// register failed, kNotConfirmed when the apply was not seen.
int ApplyChange(TCfgOutput& AOutput, const TApplySources& ASources);
// With --no-apply the running service is left alone.
extern const char16_t kNotAppliedOnRequest[];

// The command apply: the installed service's file, checked as tovrikcfg check
// checks it (with AForce its problems only warn), is applied by the running
// service. 0 when it applied it without a failure, 1 when nothing was sent or
// the service refused the file or failed a register, kNotConfirmed when the
// control was sent but the apply not seen.
int RunApply(TCfgOutput& AOutput, const TServiceControlManager& AManager, const TApplySources& ASources, bool AForce);

// The state file beside the installed service's executable, or "" when the service manager does not tell.
String InstalledStateFile(const TServiceControlManager& AManager);
