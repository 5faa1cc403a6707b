// The Windows side of the service framework: installation through the service
// manager, the dispatcher, the service main procedure and the control handler.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "diagnostics/VersionInfo.h"
#include "link/MainThreadQueue.h"
#include "platform/event_log.h"
#include "platform/exception.h"
#include "platform/system_error.h"
#include "service/ServiceApplication.h"
#include "service/ServiceCommandLine.h"
#include "service/ServiceThread.h"

namespace {

// Works because wchar_t is 16 bits on Windows, like char16_t. The pointer is into the string's own
// buffer, so the string must outlive its use.
const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The static entry points below reach the one running module through these.
TServiceModule* g_module = nullptr;  // set before the dispatcher starts, cleared after it returns
std::mutex g_threadLock;             // guards g_serviceThread: dispatcher thread vs. service main
// Points at a local of ServiceMain and is null outside that object's life.
TServiceThread* g_serviceThread = nullptr;

// Handle must be set before the first SetStatus. A status the service manager refuses is raised as
// an exception.
class TWin32StatusSink : public TServiceStatusSink {
 public:
  SERVICE_STATUS_HANDLE Handle = nullptr;
  void SetStatus(const TServiceStatus& s) override {
    SERVICE_STATUS st{};
    st.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    st.dwCurrentState = s.CurrentState;
    st.dwControlsAccepted = s.ControlsAccepted;
    st.dwWin32ExitCode = 0;
    st.dwServiceSpecificExitCode = 0;
    st.dwCheckPoint = s.CheckPoint;
    st.dwWaitHint = s.WaitHint;
    if (!SetServiceStatus(Handle, &st)) throw Exception(platform::SystemErrorMessage(GetLastError()));
  }
};

// Runs on the dispatcher thread for every control code.
void WINAPI ServiceController(DWORD ACode) {
  // The lock is held through PostControl, so ServiceMain cannot withdraw the pointer and destroy
  // the object in the middle of the call. A control that finds null is dropped.
  std::lock_guard<std::mutex> lock(g_threadLock);
  if (g_serviceThread) g_serviceThread->PostControl(ACode);
}

// Carries one run of the service from registering the handler to the Stopped status. A failed
// registration leaves no handle to report through, so it goes to the log instead and no status is
// sent.
void WINAPI ServiceMain(DWORD, LPWSTR*) {
  if (!g_module) return;
  TWin32StatusSink sink;
  TServiceThread serviceThread(*g_module, sink);
  {
    std::lock_guard<std::mutex> lock(g_threadLock);
    // Published before the handler is registered, so that the first control to arrive already
    // finds its receiver.
    g_serviceThread = &serviceThread;
  }
  sink.Handle = RegisterServiceCtrlHandlerW(W(g_module->Name()), ServiceController);
  if (sink.Handle) {
    serviceThread.ReportStatus(service_state::StartPending);
    // The module's work gets a thread of its own. The join keeps serviceThread and sink, both
    // locals here, alive until Execute has returned.
    std::thread worker([&serviceThread] { serviceThread.Execute(); });
    worker.join();
  } else {
    g_module->LogMessage(u"Service failed on registering the control handler: " +
                             platform::SystemErrorMessage(GetLastError()),
                         EVENTLOG_ERROR_TYPE, 0, 0);
  }
  {
    std::lock_guard<std::mutex> lock(g_threadLock);
    g_serviceThread = nullptr;
  }
  // Reported last, after the pointer is withdrawn: Stopped lets the dispatcher return, and
  // RunService then clears g_module and ends.
  if (sink.Handle) serviceThread.ReportStatus(service_state::Stopped);
}

// "C:\Apps\svc.exe" gives "svc.exe", and so does "C:svc.exe", as the colon counts as a separator.
// A name without any separator comes back whole.
String FileNameOf(const String& APath) {
  const size_t i = APath.find_last_of(u"\\:/");
  return i == String::npos ? APath : APath.substr(i + 1);
}

// Sole owner of a service manager handle, closed on every return path. Copying is deleted because
// two owners would close the same handle twice.
struct TScHandle {
  SC_HANDLE H = nullptr;
  explicit TScHandle(SC_HANDLE h) : H(h) {}
  ~TScHandle() {
    if (H) CloseServiceHandle(H);
  }
  TScHandle(const TScHandle&) = delete;
  TScHandle& operator=(const TScHandle&) = delete;
};

}  // namespace

void TServiceApplication::ShowMessage(const String& AText, bool AError) {
  MessageBoxW(nullptr, W(AText), W(FTitle), MB_OK | (AError ? MB_ICONERROR : MB_ICONINFORMATION));
}

int TServiceApplication::Run(const std::vector<String>& AArgs) {
  const TServiceCommandLine cl = ParseServiceCommandLine(AArgs);
  switch (cl.Mode()) {
    case TServiceRunMode::Install:
      return Install(cl.Silent);
    case TServiceRunMode::Uninstall:
      return Uninstall(cl.Silent);
    case TServiceRunMode::Run:
      break;
  }
  return RunService();
}

// Returns 0 on success and 1 on failure, as Uninstall does. ASilent holds back the success message
// only; an error is still shown.
int TServiceApplication::Install(bool ASilent) {
  const String failure = u"Service \"" + FModule->DisplayName() + u"\" failed to install with error: \"";
  TScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm.H) {
    ShowMessage(failure + platform::SystemErrorMessage(GetLastError()) + u"\"", true);
    return 1;
  }
  String path = GetExecutableName();
  // The service manager takes an unquoted path apart at its spaces: C:\Program Files\svc.exe could
  // be read as C:\Program with arguments.
  if (path.find(u' ') != String::npos) path = u"\"" + path + u"\"";
  TScHandle svc(CreateServiceW(scm.H, W(FModule->Name()), W(FModule->DisplayName()), SERVICE_ALL_ACCESS,
                               SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, W(path),
                               nullptr, nullptr, nullptr, nullptr, L""));
  if (!svc.H) {
    ShowMessage(failure + platform::SystemErrorMessage(GetLastError()) + u"\"", true);
    return 1;
  }
  try {
    FModule->ServiceAfterInstall();
  } catch (const std::exception& E) {
    // Takes the new entry back when the module's own step fails, so that a failed install does not
    // leave a service registered.
    DeleteService(svc.H);
    ShowMessage(failure + ExceptionMessage(E) + u"\"", true);
    return 1;
  }
  if (!ASilent) ShowMessage(u"Service installed successfully", false);
  return 0;
}

int TServiceApplication::Uninstall(bool ASilent) {
  const String failure = u"Service \"" + FModule->DisplayName() + u"\" failed to uninstall with error: \"";
  TScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm.H) {
    ShowMessage(failure + platform::SystemErrorMessage(GetLastError()) + u"\"", true);
    return 1;
  }
  TScHandle svc(OpenServiceW(scm.H, W(FModule->Name()), SERVICE_ALL_ACCESS));
  // Either call failing leaves its code for GetLastError below. Deletion only marks the service:
  // it goes once it has stopped and its open handles are closed.
  if (!svc.H || !DeleteService(svc.H)) {
    ShowMessage(failure + platform::SystemErrorMessage(GetLastError()) + u"\"", true);
    return 1;
  }
  // The service is already marked for deletion here, so an error in this step returns 1 but does
  // not bring the service back.
  try {
    FModule->ServiceAfterUninstall();
  } catch (const std::exception& E) {
    ShowMessage(failure + ExceptionMessage(E) + u"\"", true);
    return 1;
  }
  if (!ASilent) ShowMessage(u"Service uninstalled successfully", false);
  return 0;
}

// StartServiceCtrlDispatcherW blocks until the service has stopped, so it runs on a second thread
// and leaves the main thread free to serve its queue.
int TServiceApplication::RunService() {
  g_module = FModule.get();
  std::atomic<bool> done{false};
  std::atomic<DWORD> error{0};
  std::thread dispatcher([&] {
    // Held in a local for the whole dispatcher call, since the table keeps only a pointer to its
    // text. The null entry ends the table.
    String name = FModule->Name();
    SERVICE_TABLE_ENTRYW table[2] = {{const_cast<wchar_t*>(W(name)), ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) error = GetLastError();
    // Set after the error code, as it releases the main thread's wait.
    done = true;
  });
  // The main thread waits here and meanwhile runs the link threads' end notifications.
  MainThreadQueue::WaitUntil([&] { return done.load(); });
  dispatcher.join();
  g_module = nullptr;
  if (error != 0) {
    // Not started by the service manager: say so under the executable's own name.
    platform::TEventSource source(FileNameOf(GetExecutableName()));
    source.Report(platform::SystemErrorMessage(error), EVENTLOG_ERROR_TYPE, 0, 0);
    return 1;
  }
  return 0;
}
