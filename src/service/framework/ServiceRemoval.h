#pragma once
// The two ways the service's traces leave the computer by command line:
// /uninstall, which the module may refuse, and the package's /removerules.
#include <functional>

#include "service/framework/ServiceInstaller.h"
#include "service/framework/ServiceModule.h"

// /uninstall around AUninstall (UninstallService with the real calls): a
// refusal of the module changes nothing and is shown as a failure, also under
// /silent, with exit code 1; otherwise the module's step before the removal
// runs, then AUninstall, whose exit code is returned.
int UninstallUnlessRefused(TServiceModule& AModule, TMessageDisplay& AMessages, const std::function<int()>& AUninstall);

// /removerules: 0 when the module's rules are gone, 1 when not. Shows nothing:
// the installer package runs it and must never wait on a message box.
int RemoveServiceRules(TServiceModule& AModule);
