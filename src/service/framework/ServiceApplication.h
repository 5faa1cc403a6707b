#pragma once
// The service application: owns the one service module and carries out the
// mode the command line chooses (install, uninstall, or run under the
// service manager). The Windows protocol lives in ServiceApplication_win.cpp.
#include <memory>
#include <vector>

#include "platform/text.h"
#include "service/framework/ServiceModule.h"

class TServiceApplication {
 public:
  TServiceApplication() = default;
  ~TServiceApplication();
  TServiceApplication(const TServiceApplication&) = delete;
  TServiceApplication& operator=(const TServiceApplication&) = delete;

  void SetTitle(const String& ATitle) { FTitle = ATitle; }
  const String& Title() const { return FTitle; }

  // Takes the one module and raises its create event.
  void CreateModule(std::unique_ptr<TServiceModule> AModule);
  // Carries out the mode of AArgs (without the program name); returns the
  // process exit code, 0 when everything worked.
  int Run(const std::vector<String>& AArgs);
  // Raises the module's destroy event and frees it, on the main thread.
  void DestroyModule();

 private:
  int Install(bool ASilent);
  int Uninstall(bool ASilent);
  int RunService();

  String FTitle;
  std::unique_ptr<TServiceModule> FModule;
};
