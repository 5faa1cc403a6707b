// Program entry of the service executable: every mode creates the one
// service module first, so the settings are loaded and the log is set up.
#include <memory>
#include <vector>

#include "diagnostics/LogFile.h"
#include "platform/command_line.h"
#include "identity/ServiceIdentity.h"
#include "link/PPPService_v2.h"
#include "service/SystemServiceHost.h"
#include "service/framework/ServiceApplication.h"
#include "service/framework/ServiceCommandLine.h"
#include "service/unttovrikservice.h"

int main(int argc, char** argv) {
  TServiceEventLog eventLog(service_identity::kServiceName);
  TShellCommandLauncher commands;
  TLinkWorkerFactory workers;
  TSystemServiceFiles files;
  int exitCode = 0;
  const std::vector<String> args = platform::CommandLineArguments(argc, argv);
  // A run that installs or controls the service holds the log only while it
  // writes a line: the service it starts must be able to open the log itself.
  if (ParseServiceCommandLine(args).Mode() != TServiceRunMode::Run) GlobalLog().SetKeepOpen(false);
  {
    TServiceApplication app;
    app.SetTitle(service_identity::kApplicationTitle);
    app.CreateModule(std::make_unique<Ttovrikservice>(eventLog, commands, workers, files));
    exitCode = app.Run(args);
    app.DestroyModule();
  }
  // A link given up may still come back from the library and write a line:
  // then the log stays until the process is gone.
  if (!TPPPServiceV2::AnyAbandoned()) FreeGlobalLog();
  return exitCode;
}
