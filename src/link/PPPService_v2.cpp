#include "link/PPPService_v2.h"

#include <chrono>
#include <string>
#include <thread>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "link/LinkPauses.h"
#include "link/NotifyThread.h"
#include "link/varnok_api_v2.h"
#include "platform/exception.h"

namespace {

void Pause(int32_t AMs) { std::this_thread::sleep_for(std::chrono::milliseconds(AMs)); }

// Sets a flag when the scope ends, however it ends.
class TClearOnExit {
 public:
  explicit TClearOnExit(std::atomic<bool>& AFlag) : FFlag(AFlag) {}
  ~TClearOnExit() { FFlag.store(false); }
  TClearOnExit(const TClearOnExit&) = delete;
  TClearOnExit& operator=(const TClearOnExit&) = delete;

 private:
  std::atomic<bool>& FFlag;
};

}  // namespace

TPPPServiceV2::TPPPServiceV2() : FLogger(std::make_unique<TLogger>(log_text::kLinkLogger)) {}

TPPPServiceV2::~TPPPServiceV2() {
  try {
    Stop();
  } catch (const std::exception& e) {
    FLogger->Error(u"Stopping PPPService error", &e);
  } catch (...) {
    FLogger->Error(u"Stopping PPPService error");
  }
  if (FAbandoned) {
    // Joining a thread stuck in the library would hang: the thread and the
    // logger it writes through are left to the process end.
    static_cast<void>(FThread.release());
    static_cast<void>(FLogger.release());
    return;
  }
  // The thread's end notification still writes through FLogger: the thread goes first.
  FThread.reset();
  FLogger.reset();
}

void TPPPServiceV2::Start(const TPPPDevice& ADevice) {
  const TPPPDevice device = ADevice;
  if (!LoadNetworkLibrary()) throw Exception(u"varnok api not loaded");
  // An abandoned link's thread still uses this worker: it cannot run another.
  if (FAbandoned) throw Exception(u"PPPService on COM" + IntToString(FDevice.ComNumber) + u" did not stop");
  if (FStarted.load()) {
    if (FDevice.ComNumber == device.ComNumber) return;
    if (!Stop()) throw Exception(u"PPPService on COM" + IntToString(FDevice.ComNumber) + u" did not stop");
  }
  FDevice = device;
  FLogger->Debug(log_text::kLinkStarting + IntToString(FDevice.ComNumber));
  FLogger->Debug(u"  TCP Port = " + IntToString(FDevice.TCPPort));
  FLogger->Debug(u"  TCP Port KKT = " + IntToString(FDevice.TCPPortKKT));
  FLogger->Debug(u"  Socks Port = " + IntToString(FDevice.SocksPort));
  FLogger->Debug(u"  IP = " + FDevice.IP);
  FLogger->Debug(u"  IP KKT = " + FDevice.IPKKT);
  FLogger->Debug(u"  DNS = " + FDevice.DNS);
  FThread.reset();
  FStopFlag.store(false);
  // Set before the body can run, so the body's own "false" at its end is the
  // last word: a body that has finished never leaves the worker marked started.
  FStarted.store(true);
  try {
    FThread = StartNotifyThread([this](TNotifyThread* ASender) { ThreadExecute(ASender); },
                                [this](TNotifyThread* ASender) { ThreadTerminated(ASender); });
  } catch (...) {
    // No thread, so no body: the worker is not started and Stop waits for nothing.
    FStarted.store(false);
    throw;
  }
  Pause(GetLinkPauses().StartMs);
}

void TPPPServiceV2::ThreadExecute(TNotifyThread* ASender) {
  TClearOnExit clearStarted(FStarted);
  try {
    GlobalLog().Debug(log_text::kThreadStarted);
    // Kept unchanged until the body ends: the library may hold on to the text.
    std::string config;
    if (FContext.load() == nullptr) {
      config = FDevice.ToJsonString();
      FContext.store(varnok_api_init(config.c_str()));
      if (FContext.load() == nullptr) {
        GlobalLog().Debug(log_text::kInitError);
        GlobalLog().Debug(platform::FromAnsi(config));
        return;
      }
    }
    while (!FStopFlag.load()) {
      const int32_t result = varnok_api_run(FContext.load());
      if (result != 0) {
        GlobalLog().Debug(log_text::kRunError + IntToString(result));
        Pause(GetLinkPauses().RunErrorMs);
      }
    }
  } catch (const std::exception& e) {
    // An exception leaving the body would end the process; the link just ends.
    GlobalLog().Debug(u"varnok thread error: " + ExceptionMessage(e));
  } catch (...) {
    GlobalLog().Debug(u"varnok thread error");
  }
}

void TPPPServiceV2::ThreadTerminated(TNotifyThread* ASender) {
  FLogger->Debug(u"Thread stopped");
  FStarted.store(false);
}

bool TPPPServiceV2::Stop(const std::function<void()>& AProgress) {
  if (FAbandoned) return false;
  if (!FStarted.load()) return true;
  FStopFlag.store(true);
  FLogger->Debug(log_text::kLinkStopping + IntToString(FDevice.ComNumber));
  // Read after the flag was set: either the body sees the flag before its
  // first run, or this call sees the context and makes that run return.
  varnok_api_stop(FContext.load());
  const TLinkPauses pauses = GetLinkPauses();
  using TClock = std::chrono::steady_clock;
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(pauses.StopLimitMs);
  TClock::time_point nextProgress = TClock::now() + std::chrono::milliseconds(pauses.StopProgressMs);
  for (;;) {
    Pause(pauses.StopPollMs);
    if (!FStarted.load()) break;
    const TClock::time_point now = TClock::now();
    if (now >= deadline) {
      // The library's run (or init) never returned: its context stays, as the
      // call may still be inside it, and the thread is left where it is.
      FAbandoned = true;
      FLogger->Error(u"PPPService on COM" + IntToString(FDevice.ComNumber) + u" did not stop within " +
                     IntToString(StopLimitSeconds(pauses)) + u" s and is abandoned");
      return false;
    }
    if (AProgress && now >= nextProgress) {
      AProgress();
      nextProgress = now + std::chrono::milliseconds(pauses.StopProgressMs);
    }
  }
  Pause(pauses.SettleMs);
  void* context = FContext.load();
  if (context != nullptr) {
    FLogger->Debug(u"release service context");
    // Cleared even when the release fails; the error still reaches the caller.
    struct TClearContext {
      std::atomic<void*>& Context;
      ~TClearContext() { Context.store(nullptr); }
    } clearContext{FContext};
    varnok_api_deinit(context);
  }
  return true;
}
