#include "service/framework/ServiceInstaller.h"

#include "platform/exception.h"

namespace {

// Closes a service-manager handle when its scope ends.
struct TScHandle {
  TScHandle(TServiceManagerCalls& ACalls, TServiceManagerCalls::THandle AHandle) : Calls(ACalls), H(AHandle) {}
  ~TScHandle() {
    if (H) Calls.CloseHandle(H);
  }
  TScHandle(const TScHandle&) = delete;
  TScHandle& operator=(const TScHandle&) = delete;
  TServiceManagerCalls& Calls;
  const TServiceManagerCalls::THandle H;
};

// What the user is told once the service-manager work is over.
struct TOutcome {
  bool Failed;
  String Message;
};

String Quoted(const String& AText) { return u"\"" + AText + u"\""; }

// Every handle is closed when these return. Error texts are taken right after
// the failing call, before a close can change the last error.
TOutcome DoInstall(TServiceModule& AModule, TServiceManagerCalls& ACalls, const String& AExecutable) {
  const String failure = u"Service " + Quoted(AModule.DisplayName()) + u" failed to install with error: ";
  TScHandle scm(ACalls, ACalls.OpenManager());
  if (!scm.H) return {true, failure + Quoted(ACalls.LastErrorMessage())};
  // A path with a blank in it must be quoted, or the service manager may start another program.
  const String path = AExecutable.find(u' ') != String::npos ? Quoted(AExecutable) : AExecutable;
  TScHandle svc(ACalls, ACalls.CreateOwnService(scm.H, AModule.Name(), AModule.DisplayName(), path));
  if (!svc.H) return {true, failure + Quoted(ACalls.LastErrorMessage())};
  if (!ACalls.SetRecovery(svc.H, AModule.Recovery())) {
    const String error = ACalls.LastErrorMessage();
    ACalls.DeleteOwnService(svc.H);
    return {true, failure + Quoted(error)};
  }
  try {
    AModule.ServiceAfterInstall();
  } catch (const std::exception& e) {
    ACalls.DeleteOwnService(svc.H);
    return {true, failure + Quoted(ExceptionMessage(e))};
  }
  return {false, u"Service installed successfully"};
}

TOutcome DoUninstall(TServiceModule& AModule, TServiceManagerCalls& ACalls) {
  const String failure = u"Service " + Quoted(AModule.DisplayName()) + u" failed to uninstall with error: ";
  TScHandle scm(ACalls, ACalls.OpenManager());
  if (!scm.H) return {true, failure + Quoted(ACalls.LastErrorMessage())};
  TScHandle svc(ACalls, ACalls.OpenOwnService(scm.H, AModule.Name()));
  // A running service would only be marked for deletion and keep running, and
  // an install meanwhile would fail: it is stopped first, with its usual stop.
  if (!svc.H || !ACalls.StopOwnService(svc.H) || !ACalls.DeleteOwnService(svc.H))
    return {true, failure + Quoted(ACalls.LastErrorMessage())};
  try {
    AModule.ServiceAfterUninstall();
  } catch (const std::exception& e) {
    return {true, failure + Quoted(ExceptionMessage(e))};
  }
  return {false, u"Service uninstalled successfully"};
}

// Shown only now: a message box waits for the user, and a deleted service
// stays "marked for deletion" while any handle to it is open, so an install
// meanwhile would fail.
int Tell(const TOutcome& AOutcome, TMessageDisplay& AMessages, bool ASilent) {
  if (AOutcome.Failed || !ASilent) AMessages.Show(AOutcome.Message, AOutcome.Failed);
  return AOutcome.Failed ? 1 : 0;
}

}  // namespace

int InstallService(TServiceModule& AModule, TServiceManagerCalls& ACalls, TMessageDisplay& AMessages,
                   const String& AExecutable, bool ASilent) {
  return Tell(DoInstall(AModule, ACalls, AExecutable), AMessages, ASilent);
}

int UninstallService(TServiceModule& AModule, TServiceManagerCalls& ACalls, TMessageDisplay& AMessages, bool ASilent) {
  return Tell(DoUninstall(AModule, ACalls), AMessages, ASilent);
}

int StopServiceForUpdate(TServiceModule& AModule, TServiceManagerCalls& ACalls, bool ARemember) {
  TScHandle scm(ACalls, ACalls.OpenManager());
  if (!scm.H) return 1;
  TScHandle svc(ACalls, ACalls.OpenOwnService(scm.H, AModule.Name()));
  if (!svc.H) return ACalls.LastErrorIsNoService() ? 0 : 1;
  // Recorded before the stop: a stop that fails halfway still leaves the record.
  // A stopped service leaves the record as it is: an earlier update that
  // stopped the service and failed left it, and only a start clears it.
  if (ARemember && ACalls.OwnServiceRuns(svc.H) && !ACalls.SetResumeMark(AModule.Name(), true)) return 1;
  return ACalls.StopOwnService(svc.H) ? 0 : 1;
}

int ResumeServiceAfterUpdate(TServiceModule& AModule, TServiceManagerCalls& ACalls) {
  if (!ACalls.HasResumeMark(AModule.Name())) return 0;
  TScHandle scm(ACalls, ACalls.OpenManager());
  if (!scm.H) return 1;
  TScHandle svc(ACalls, ACalls.OpenOwnService(scm.H, AModule.Name()));
  if (!svc.H) return 1;
  // Kept until the service has been started: the next update (or a retry of a
  // failed one) starts it then. One that runs already counts as started.
  if (!ACalls.StartOwnService(svc.H) && !ACalls.OwnServiceRuns(svc.H)) return 1;
  return ACalls.SetResumeMark(AModule.Name(), false) ? 0 : 1;
}
