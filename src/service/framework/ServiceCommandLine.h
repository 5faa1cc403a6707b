#pragma once
// The switches of the service executable: "/" or "-" followed by the whole
// switch name, in any case, anywhere among the arguments.
#include <vector>

#include "platform/text.h"

enum class TServiceRunMode { Install, Uninstall, Stop, Suspend, Resume, RemoveRules, Run };

struct TServiceCommandLine {
  bool Install = false;
  bool Uninstall = false;
  bool Silent = false;
  // The installer package's switches: STOP before a removal, SUSPEND before an
  // update (remembering whether the service ran), RESUME after it.
  bool Stop = false;
  bool Suspend = false;
  bool Resume = false;
  // The package's removal: REMOVERULES deletes the firewall rules the service
  // remembers, just before the service goes.
  bool RemoveRules = false;

  // INSTALL is tested first, so it wins over UNINSTALL, and both over the
  // package's switches; SILENT alone runs.
  TServiceRunMode Mode() const {
    if (Install) return TServiceRunMode::Install;
    if (Uninstall) return TServiceRunMode::Uninstall;
    if (Suspend) return TServiceRunMode::Suspend;
    if (Stop) return TServiceRunMode::Stop;
    if (Resume) return TServiceRunMode::Resume;
    if (RemoveRules) return TServiceRunMode::RemoveRules;
    return TServiceRunMode::Run;
  }
};

// AArgs without the program name.
TServiceCommandLine ParseServiceCommandLine(const std::vector<String>& AArgs);
// True when one argument is "/" or "-" and ASwitch, ignoring case.
bool FindCmdLineSwitch(const std::vector<String>& AArgs, const String& ASwitch);
