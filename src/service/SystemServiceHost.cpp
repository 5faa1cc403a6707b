/*
 * Connects the service module's interfaces to the platform calls and the link worker, mostly by
 * plain forwarding. The launcher and the worker factory hand out wrappers that the caller owns,
 * and each wrapper owns the process or link behind it.
 */
#include "service/SystemServiceHost.h"

#include "diagnostics/VersionInfo.h"
#include "link/PPPService_v2.h"
#include "platform/folder_tree.h"
#include "platform/shell_command.h"

namespace {
// The link worker as the module sees it; destroying it stops the link.
class TPPPLinkWorker : public TLinkWorker {
 public:
  void Start(const TPPPDevice& ADevice) override { FWorker.Start(ADevice); }
  // AProgress may be empty: StopWorkersAtOnce passes null from its threads.
  bool Stop(const std::function<void()>& AProgress) override { return FWorker.Stop(AProgress); }
  int32_t ComNumber() const override { return FWorker.Device().ComNumber; }
  void SetOutageHandler(std::function<void(bool, const String&)> AHandler) override {
    FWorker.SetOutageHandler(std::move(AHandler));
  }
  void SetStateHandler(TLinkStateHandler AHandler) override { FWorker.SetStateHandler(std::move(AHandler)); }

 private:
  TPPPServiceV2 FWorker;
};

class TShellCommand : public TLaunchedCommand {
 public:
  explicit TShellCommand(std::unique_ptr<platform::TCommandProcess> AProcess) : FProcess(std::move(AProcess)) {}
  bool WaitFor(int32_t ATimeoutMs) override { return FProcess->WaitFor(ATimeoutMs); }
  bool GetExitCode(uint32_t& ACode) override { return FProcess->GetExitCode(ACode); }

 private:
  // Not null: LaunchAwaitable returns before building the wrapper when there is no process, and
  // the methods above rely on that.
  std::unique_ptr<platform::TCommandProcess> FProcess;
};
}  // namespace

void TServiceEventLog::WriteEvent(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) {
  FSource.Report(AMessage, AEventType, ACategory, AEventID);
}

// Leaves the caller nothing to wait on; LaunchAwaitable is for when the end or the exit code
// matters.
void TShellCommandLauncher::Launch(const String& AParameters) { platform::LaunchCommandInterpreter(AParameters); }

std::unique_ptr<TLaunchedCommand> TShellCommandLauncher::LaunchAwaitable(const String& AParameters) {
  std::unique_ptr<platform::TCommandProcess> process = platform::StartCommandInterpreter(AParameters);
  if (!process) return nullptr;
  return std::make_unique<TShellCommand>(std::move(process));
}

std::unique_ptr<TLinkWorker> TLinkWorkerFactory::CreateWorker() { return std::make_unique<TPPPLinkWorker>(); }

String TSystemServiceFiles::ExecutableName() { return GetExecutableName(); }

// The platform:: prefix is needed: without it the name would find this method and call itself
// without end.
void TSystemServiceFiles::ForceDirectories(const String& AFolder) { platform::ForceDirectories(AFolder); }
