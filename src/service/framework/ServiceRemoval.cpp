/*
 * Turns the module's answers into exit codes for the two removal commands.
 */
#include "service/framework/ServiceRemoval.h"

int UninstallUnlessRefused(TServiceModule& AModule, TMessageDisplay& AMessages,
                           const std::function<int()>& AUninstall) {
  const String refusal = AModule.UninstallRefusal();
  if (!refusal.empty()) {
    AMessages.Show(refusal, true);
    return 1;
  }
  // An exception from this step passes to the caller before AUninstall runs.
  AModule.ServiceBeforeUninstall();
  return AUninstall();
}

int RemoveServiceRules(TServiceModule& AModule) {
  try {
    return AModule.ServiceRemoveRules() ? 0 : 1;
  } catch (...) {
    // An exit code is all the package reads.
    return 1;
  }
}
