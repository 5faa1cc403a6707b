// Program entry of the service executable: every mode creates the one
// service module first, so the settings are loaded and the log is set up.
#include <memory>

#include "diagnostics/LogFile.h"
#include "platform/command_line.h"
#include "identity/ServiceIdentity.h"
#include "service/SystemServiceHost.h"
#include "service/framework/ServiceApplication.h"
#include "service/unttovrikservice.h"

int main(int argc, char** argv) {
  TServiceEventLog eventLog(service_identity::kServiceName);
  TShellCommandLauncher commands;
  TLinkWorkerFactory workers;
  TSystemServiceFiles files;
  int exitCode = 0;
  {
    TServiceApplication app;
    app.SetTitle(service_identity::kApplicationTitle);
    app.CreateModule(std::make_unique<Ttovrikservice>(eventLog, commands, workers, files));
    exitCode = app.Run(platform::CommandLineArguments(argc, argv));
    app.DestroyModule();
  }
  FreeGlobalLog();
  return exitCode;
}
