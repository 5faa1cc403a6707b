#pragma once
// The program tovrikcfg without its console, so that its logic is portable.
#include <vector>

#include "CfgClock.h"
#include "CfgFileReader.h"
#include "CfgServiceControl.h"
#include "platform/text.h"
#include "settings/ServiceManager.h"

class TCfgOutput {
 public:
  virtual ~TCfgOutput() = default;
  virtual void Out(const String& AText) = 0;
  virtual void Err(const String& AText) = 0;
};

// Runs one command; returns the exit status: 0 done, 1 refused or failed,
// 2 a usage error, 3 (kNotConfirmed) a control sent whose apply the service
// did not record. AManager tells where the installed service's file is,
// AControl whether the service runs and has it apply a change, AFiles what the
// settings file (read once per command) and the service's state file hold,
// AClock how long the waits for the service have lasted.
int RunTovrikCfg(const std::vector<String>& AArgs, TCfgOutput& AOutput, const TServiceControlManager& AManager,
                 const TServiceControl& AControl, const TCfgFileReader& AFiles = SystemFileReader(),
                 const TCfgClock& AClock = SystemClock());
