#pragma once
// The switches of the service executable: "/" or "-" followed by the whole
// switch name, in any case, anywhere among the arguments.
#include <vector>

#include "platform/text.h"

enum class TServiceRunMode { Install, Uninstall, Run };

struct TServiceCommandLine {
  bool Install = false;
  bool Uninstall = false;
  bool Silent = false;

  // INSTALL is tested first, so it wins over UNINSTALL; SILENT alone runs.
  TServiceRunMode Mode() const {
    if (Install) return TServiceRunMode::Install;
    if (Uninstall) return TServiceRunMode::Uninstall;
    return TServiceRunMode::Run;
  }
};

// AArgs without the program name.
TServiceCommandLine ParseServiceCommandLine(const std::vector<String>& AArgs);
// True when one argument is "/" or "-" and ASwitch, ignoring case.
bool FindCmdLineSwitch(const std::vector<String>& AArgs, const String& ASwitch);
