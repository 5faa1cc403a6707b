// The Windows side of the service framework: installation through the service
// manager, the dispatcher, the service main procedure and the control handler.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "diagnostics/VersionInfo.h"
#include "platform/event_log.h"
#include "platform/event_type.h"
#include "platform/exception.h"
#include "platform/main_thread_queue.h"
#include "platform/path_split.h"
#include "platform/system_error.h"
#include "platform/wide_text_win.h"
#include "service/framework/ServiceApplication.h"
#include "service/framework/ServiceCommandLine.h"
#include "service/framework/ServiceInstaller.h"
#include "service/framework/ServiceRemoval.h"
#include "service/framework/ServiceThread.h"

namespace {

using platform::Wide;

// The static entry points below reach the one running module through these.
TServiceModule* gModule = nullptr;  // set before the dispatcher starts, cleared after it returns
std::mutex gThreadLock;             // guards g_serviceThread: dispatcher thread vs. service main
TServiceThread* gServiceThread = nullptr;

class TWin32StatusSink : public TServiceStatusSink {
 public:
  SERVICE_STATUS_HANDLE Handle = nullptr;
  void SetStatus(const TServiceStatus& AS) override {
    SERVICE_STATUS st{};
    st.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    st.dwCurrentState = AS.CurrentState;
    st.dwControlsAccepted = AS.ControlsAccepted;
    st.dwWin32ExitCode = AS.Win32ExitCode;
    st.dwServiceSpecificExitCode = AS.ServiceSpecificExitCode;
    st.dwCheckPoint = AS.CheckPoint;
    st.dwWaitHint = AS.WaitHint;
    if (!SetServiceStatus(Handle, &st)) throw Exception(platform::SystemErrorMessage(GetLastError()));
  }
};

// Runs on the dispatcher thread for every control code; nothing may leave a
// system callback.
void WINAPI ServiceController(DWORD ACode) {
  try {
    std::lock_guard<std::mutex> lock(gThreadLock);
    if (gServiceThread) gServiceThread->PostControl(ACode);
  } catch (...) {
    // The code is lost; the service manager asks again or times out.
  }
}

// Makes the service thread reachable from ServiceController for its lifetime.
class TPublishedServiceThread {
 public:
  explicit TPublishedServiceThread(TServiceThread& AThread) {
    std::lock_guard<std::mutex> lock(gThreadLock);
    gServiceThread = &AThread;
  }
  ~TPublishedServiceThread() {
    std::lock_guard<std::mutex> lock(gThreadLock);
    gServiceThread = nullptr;
  }
  TPublishedServiceThread(const TPublishedServiceThread&) = delete;
  TPublishedServiceThread& operator=(const TPublishedServiceThread&) = delete;
};

// Builds and writes one error entry; nothing raised meanwhile leaves the callback.
template <typename TWhat>
void LogServiceMainError(const TWhat& AWhat) {
  try {
    gModule->LogMessage(u"Service failed on " + AWhat(), event_type::kError, 0, 0);
  } catch (...) {
    // The event log is the last place to report to.
  }
}

// A system callback: every error is caught here. Run reports stopped whatever
// happens once the control handler is registered.
void WINAPI ServiceMain(DWORD, LPWSTR*) {
  if (!gModule) return;
  try {
    TWin32StatusSink sink;
    TServiceThread serviceThread(*gModule, sink);
    TPublishedServiceThread published(serviceThread);
    sink.Handle = RegisterServiceCtrlHandlerW(Wide(gModule->Name()), ServiceController);
    if (sink.Handle) {
      serviceThread.Run();
    } else {
      const DWORD error = GetLastError();
      LogServiceMainError(
          [error] { return u"registering the control handler: " + platform::SystemErrorMessage(error); });
    }
  } catch (const std::exception& e) {
    LogServiceMainError([&e] { return u"the service main procedure: " + ExceptionMessage(e); });
  } catch (...) {
    LogServiceMainError([] { return String(u"the service main procedure"); });
  }
}

SC_HANDLE Sc(TServiceManagerCalls::THandle AH) { return reinterpret_cast<SC_HANDLE>(AH); }
TServiceManagerCalls::THandle ToHandle(SC_HANDLE AH) { return reinterpret_cast<TServiceManagerCalls::THandle>(AH); }

// A stop is given up when the service has shown no progress for this long (or
// its wait hint, when longer): a link whose library does not return is let go
// after 30 s, and the firewall deletes are waited for 15 s.
constexpr DWORD kStopPatienceMs = 60000;
// A stopped service's process returns from its dispatcher and ends at once.
constexpr DWORD kProcessEndMs = 10000;
// The value below HKEY_LOCAL_MACHINE\SOFTWARE\<service name> that says the
// service ran before an update stopped it.
constexpr wchar_t kResumeMark[] = L"ResumeAfterUpdate";

SC_ACTION_TYPE ActionType(platform::TRecoveryActionType AType) {
  switch (AType) {
    case platform::TRecoveryActionType::Restart:
      return SC_ACTION_RESTART;
    case platform::TRecoveryActionType::Reboot:
      return SC_ACTION_REBOOT;
    case platform::TRecoveryActionType::RunCommand:
      return SC_ACTION_RUN_COMMAND;
    case platform::TRecoveryActionType::None:
      break;
  }
  return SC_ACTION_NONE;
}

class TWin32ServiceManager : public TServiceManagerCalls {
 public:
  THandle OpenManager() override { return ToHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)); }
  THandle CreateOwnService(THandle AManager, const String& AName, const String& ADisplayName,
                           const String& ABinaryPath) override {
    return ToHandle(CreateServiceW(Sc(AManager), Wide(AName), Wide(ADisplayName), SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                   Wide(ABinaryPath), nullptr, nullptr, nullptr, nullptr, L""));
  }
  bool SetRecovery(THandle AService, const platform::TServiceRecovery& ARecovery) override {
    std::vector<SC_ACTION> actions;
    for (const platform::TRecoveryAction& a : ARecovery.Actions) actions.push_back({ActionType(a.Type), a.DelayMs});
    SERVICE_FAILURE_ACTIONSW failure{};
    failure.dwResetPeriod = ARecovery.ResetPeriodSeconds;
    failure.cActions = static_cast<DWORD>(actions.size());
    failure.lpsaActions = actions.empty() ? nullptr : actions.data();
    if (!ChangeServiceConfig2W(Sc(AService), SERVICE_CONFIG_FAILURE_ACTIONS, &failure)) return false;
    SERVICE_FAILURE_ACTIONS_FLAG flag{ARecovery.OnNonCrashFailures ? TRUE : FALSE};
    if (ChangeServiceConfig2W(Sc(AService), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag)) return true;
    // A service manager that knows no such setting (Windows XP, Wine) counts
    // only crashes as failures; the actions themselves are set.
    return GetLastError() == ERROR_INVALID_LEVEL;
  }
  THandle OpenOwnService(THandle AManager, const String& AName) override {
    return ToHandle(OpenServiceW(Sc(AManager), Wide(AName), SERVICE_ALL_ACCESS));
  }
  bool StopOwnService(THandle AService) override {
    // Its process is waited for too: its files stay in use until it has ended.
    SERVICE_STATUS_PROCESS sp{};
    DWORD needed = 0;
    HANDLE process = nullptr;
    if (QueryServiceStatusEx(Sc(AService), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&sp), sizeof sp, &needed) &&
        sp.dwProcessId != 0)
      process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, sp.dwProcessId);
    const bool stopped = WaitStopped(AService);
    if (process) {
      // A process that reported stopped but lingers keeps the programs and the
      // log in use: the update would wait for a reboot and the new service could
      // not write its log. Its links and rules are done with, so it is ended.
      if (stopped && WaitForSingleObject(process, kProcessEndMs) == WAIT_TIMEOUT) {
        TerminateProcess(process, ERROR_SERVICE_REQUEST_TIMEOUT);
        WaitForSingleObject(process, kProcessEndMs);
      }
      ::CloseHandle(process);
    }
    return stopped;
  }
  bool OwnServiceRuns(THandle AService) override {
    SERVICE_STATUS st{};
    return QueryServiceStatus(Sc(AService), &st) && st.dwCurrentState != SERVICE_STOPPED;
  }
  bool StartOwnService(THandle AService) override { return StartServiceW(Sc(AService), 0, nullptr) != 0; }
  bool LastErrorIsNoService() override { return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST; }
  bool SetResumeMark(const String& AName, bool ASet) override {
    const String key = u"SOFTWARE\\" + AName;
    if (!ASet) {
      LSTATUS rc = RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, Wide(key), kResumeMark);
      if (rc == ERROR_SUCCESS) RegDeleteKeyW(HKEY_LOCAL_MACHINE, Wide(key));
      return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    const DWORD one = 1;
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, Wide(key), kResumeMark, REG_DWORD, &one, sizeof one) == ERROR_SUCCESS;
  }
  bool HasResumeMark(const String& AName) override {
    DWORD value = 0, size = sizeof value;
    return RegGetValueW(HKEY_LOCAL_MACHINE, Wide(u"SOFTWARE\\" + AName), kResumeMark, RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS &&
           value != 0;
  }

 private:
  bool WaitStopped(THandle AService) {
    SERVICE_STATUS st{};
    if (!QueryServiceStatus(Sc(AService), &st)) return false;
    bool stopSent = false;
    DWORD lastCheckPoint = st.dwCheckPoint;
    ULONGLONG progressAt = GetTickCount64();
    while (st.dwCurrentState != SERVICE_STOPPED) {
      // A pending start or stop is waited for; a running or paused service is told to stop.
      if (!stopSent && (st.dwCurrentState == SERVICE_RUNNING || st.dwCurrentState == SERVICE_PAUSED)) {
        if (!ControlService(Sc(AService), SERVICE_CONTROL_STOP, &st)) return false;
        stopSent = true;
        progressAt = GetTickCount64();
        continue;
      }
      // As the service manager judges a service: hung when its checkpoint has
      // not moved for longer than its wait hint.
      if (st.dwCheckPoint != lastCheckPoint) {
        lastCheckPoint = st.dwCheckPoint;
        progressAt = GetTickCount64();
      } else if (GetTickCount64() - progressAt > std::max<DWORD>(st.dwWaitHint, kStopPatienceMs)) {
        SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
        return false;
      }
      Sleep(100);
      if (!QueryServiceStatus(Sc(AService), &st)) return false;
    }
    return true;
  }

 public:
  bool DeleteOwnService(THandle AService) override { return DeleteService(Sc(AService)) != 0; }
  void CloseHandle(THandle AHandle) override { CloseServiceHandle(Sc(AHandle)); }
  String LastErrorMessage() override { return platform::SystemErrorMessage(GetLastError()); }
};

class TMessageBoxes : public TMessageDisplay {
 public:
  explicit TMessageBoxes(const String& ATitle) : FTitle(ATitle) {}
  void Show(const String& AText, bool AError) override {
    MessageBoxW(nullptr, Wide(AText), Wide(FTitle), MB_OK | (AError ? MB_ICONERROR : MB_ICONINFORMATION));
  }

 private:
  String FTitle;
};

}  // namespace

int TServiceApplication::Run(const std::vector<String>& AArgs) {
  const TServiceCommandLine cl = ParseServiceCommandLine(AArgs);
  switch (cl.Mode()) {
    case TServiceRunMode::Install:
      return Install(cl.Silent);
    case TServiceRunMode::Uninstall:
      return Uninstall(cl.Silent);
    case TServiceRunMode::Stop:
    case TServiceRunMode::Suspend: {
      TWin32ServiceManager calls;
      return StopServiceForUpdate(*FModule, calls, cl.Mode() == TServiceRunMode::Suspend);
    }
    case TServiceRunMode::Resume: {
      TWin32ServiceManager calls;
      return ResumeServiceAfterUpdate(*FModule, calls);
    }
    case TServiceRunMode::RemoveRules:
      return RemoveServiceRules(*FModule);
    case TServiceRunMode::Run:
      break;
  }
  return RunService();
}

int TServiceApplication::Install(bool ASilent) {
  TWin32ServiceManager calls;
  TMessageBoxes messages(FTitle);
  return InstallService(*FModule, calls, messages, GetExecutableName(), ASilent);
}

int TServiceApplication::Uninstall(bool ASilent) {
  TWin32ServiceManager calls;
  TMessageBoxes messages(FTitle);
  return UninstallUnlessRefused(*FModule, messages,
                                [&] { return UninstallService(*FModule, calls, messages, ASilent); });
}

int TServiceApplication::RunService() {
  gModule = FModule.get();
  std::atomic<bool> done{false};
  std::atomic<DWORD> error{0};
  // The name is copied here: nothing that can raise runs on the dispatcher thread.
  String name = FModule->Name();
  std::thread dispatcher([&] {
    SERVICE_TABLE_ENTRYW table[2] = {{platform::WideBuffer(name), ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) error = GetLastError();
    done = true;
  });
  // The main thread waits here and meanwhile runs the link threads' end notifications.
  main_thread_queue::WaitUntil([&] { return done.load(); });
  dispatcher.join();
  gModule = nullptr;
  if (error != 0) {
    // Not started by the service manager: say so under the executable's own name.
    platform::TEventSource source(
        platform::FileNamePart(GetExecutableName(), platform::TPathSeparators::BackslashSlashOrColon));
    source.Report(platform::SystemErrorMessage(error), event_type::kError, 0, 0);
    return 1;
  }
  return 0;
}
