#include "link/PPPService_v2.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "link/LinkPauses.h"
#include "link/NotifyThread.h"
#include "link/OutageWatch.h"
#include "link/RetryBackoff.h"
#include "link/RunErrorCounter.h"
#include "link/varnok_api_v2.h"
#include "platform/exception.h"
#include "platform/thread_launch.h"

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

using TClock = std::chrono::steady_clock;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch()).count();
}

std::atomic<bool> gAnyAbandoned{false};

// The one limit of a stop, over every wait in it, and the progress calls that
// keep the caller informed meanwhile.
class TStopClock {
 public:
  TStopClock(const TLinkPauses& APauses, const std::function<void()>& AProgress)
      : FPauses(APauses),
        FProgress(AProgress),
        FDeadline(TClock::now() + std::chrono::milliseconds(APauses.StopLimitMs)),
        FNextProgress(TClock::now() + std::chrono::milliseconds(APauses.StopProgressMs)) {}

  bool Expired() const { return TClock::now() >= FDeadline; }
  TClock::time_point Deadline() const { return FDeadline; }
  TClock::time_point NextProgress() const { return FNextProgress; }
  // Calls the progress callback, when there is one, once its period has passed.
  void Tick() {
    const TClock::time_point now = TClock::now();
    if (now < FNextProgress) return;
    if (FProgress) FProgress();
    FNextProgress = now + std::chrono::milliseconds(FPauses.StopProgressMs);
  }

 private:
  const TLinkPauses& FPauses;
  const std::function<void()>& FProgress;
  const TClock::time_point FDeadline;
  TClock::time_point FNextProgress;
};

// What a helper thread's library call and the stop waiting for it share. The
// two own it together, so a call that never returns keeps it alive, and the
// helper touches nothing of the stop's own stack.
struct TLibraryCall {
  std::mutex Lock;  // guards the fields below
  std::condition_variable Returned;
  bool Done = false;
  std::exception_ptr Error;
};

// Calls AEntry(AContext) on a helper thread and waits until it returns or the
// stop's limit has passed, raising the progress meanwhile; false when it did
// not return in time, and its thread is then left behind. A call that is
// quick is waited for one poll at least, even when the run used up the limit.
// An error the call raised is raised here.
bool CallWithinLimit(int32_t(VARNOK_CDECL* AEntry)(void*), void* AContext, TStopClock& AClock, int32_t APollMs) {
  auto call = std::make_shared<TLibraryCall>();
  std::thread helper;
  try {
    helper = LaunchThread([call, AEntry, AContext] {
      std::exception_ptr error;
      try {
        AEntry(AContext);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(call->Lock);
      call->Error = error;
      call->Done = true;
      call->Returned.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to spare: the call is made here, without the limit.
    AEntry(AContext);
    return true;
  }
  helper.detach();
  const TClock::time_point oneWait = TClock::now() + std::chrono::milliseconds(APollMs);
  std::unique_lock<std::mutex> lock(call->Lock);
  while (!call->Done) {
    const TClock::time_point giveUpAt = std::max(AClock.Deadline(), oneWait);
    if (TClock::now() >= giveUpAt) return false;
    call->Returned.wait_until(lock, std::min(giveUpAt, AClock.NextProgress()));
    if (call->Done) break;
    lock.unlock();
    AClock.Tick();
    lock.lock();
  }
  if (call->Error) std::rethrow_exception(call->Error);
  return true;
}

}  // namespace

bool TPPPServiceV2::AnyAbandoned() { return gAnyAbandoned.load(); }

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
  FState = TLinkState();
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
    const TLinkPauses pauses = GetLinkPauses();
    TRetryBackoff backoff(pauses.RetryFirstMs, pauses.RetryMaxMs);
    TOutageWatch outage(pauses.OutageReportMs);
    // Kept unchanged while a context made from it lives: the library may hold
    // on to the text.
    std::string config;
    while (!FStopFlag.load()) {
      if (FContext.load() == nullptr) {
        ++FState.Attempts;
        FState.Phase = TLinkPhase::Starting;
        ReportState();
        config = FDevice.ToJsonString();
        FContext.store(varnok_api_init(config.c_str()));
        if (FContext.load() == nullptr) {
          GlobalLog().Debug(log_text::kInitError);
          GlobalLog().Debug(platform::FromAnsi(config));
          ErrorSeen(u"initialization refused");
          outage.Down(u"библиотека не приняла настройки связи (касса выключена, нет COM-порта?)", NowMs());
          TellOutage(outage);
          if (!WaitBeforeRetry(backoff, outage)) break;
          continue;
        }
        // An accepted context counts as running: a sound run may hold for a
        // while before it returns, and the first error says otherwise.
        EnterPhase(TLinkPhase::Running);
        TellRecovery(outage);
      }
      if (!RunUntilDead(pauses, backoff, outage)) break;
      if (!ReleaseForRestart()) break;
      if (!WaitBeforeRetry(backoff, outage)) break;
    }
  } catch (const std::exception& e) {
    // An exception leaving the body would end the process; the link just ends.
    GlobalLog().Debug(u"varnok thread error: " + ExceptionMessage(e));
  } catch (...) {
    GlobalLog().Debug(u"varnok thread error");
  }
}

bool TPPPServiceV2::RunUntilDead(const TLinkPauses& APauses, TRetryBackoff& ABackoff, TOutageWatch& AOutage) {
  TRunErrorCounter errors(APauses.ErrorCountMs);
  const auto log = [](const std::vector<String>& ALines) {
    for (const String& line : ALines) GlobalLog().Debug(line);
  };
  // Since when the context has run without an error, and since when its runs
  // have returned nothing but errors (none: the last one succeeded).
  TClock::time_point healthySince = TClock::now();
  TClock::time_point failingSince{};
  bool failing = false;
  while (!FStopFlag.load()) {
    const int32_t result = varnok_api_run(FContext.load());
    const TClock::time_point now = TClock::now();
    const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::vector<String> lines = errors.Result(result, nowMs);
    log(lines);
    if (result == 0) {
      failing = false;
      EnterPhase(TLinkPhase::Running);
      TellRecovery(AOutage);
      continue;
    }
    // The state follows the log's counting: a repeated error is told again
    // when its count is written, not at every run.
    if (!lines.empty()) ErrorSeen(u"run error " + IntToString(result));
    if (FState.Phase != TLinkPhase::Failing)
      EnterPhase(TLinkPhase::Failing);
    else if (!lines.empty())
      ReportState();
    if (!failing) {
      failing = true;
      failingSince = now;
      // A link that ran long enough before this trouble starts its retries afresh.
      if (now - healthySince >= std::chrono::milliseconds(APauses.HealthyMs)) ABackoff.Reset();
    }
    healthySince = now;
    AOutage.Down(u"библиотека возвращает ошибку " + IntToString(result),
                 nowMs - std::chrono::duration_cast<std::chrono::milliseconds>(now - failingSince).count());
    TellOutage(AOutage);
    if (now - failingSince >= std::chrono::milliseconds(APauses.ErrorWindowMs)) {
      log(errors.Flush());
      FLogger->Debug(u"COM" + IntToString(FDevice.ComNumber) + u": the runs returned only errors for " +
                     IntToString((APauses.ErrorWindowMs + 999) / 1000) + u" s, the context is released and made again");
      return true;
    }
    WaitOrStop(APauses.RunErrorMs);
  }
  log(errors.Flush());
  return false;
}

// Runs on the worker's own thread after its last run of the context has
// returned, so no run of that context can overlap the release. A stop asked
// meanwhile keeps the context for Stop to release, as at any stop: the
// handover is under FContextLock, which Stop takes to read the context it
// calls varnok_api_stop with, so the library is never asked to stop a context
// being released.
bool TPPPServiceV2::ReleaseForRestart() {
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(FContextLock);
    if (FStopFlag.load()) return false;
    context = FContext.exchange(nullptr);
  }
  FLogger->Debug(u"release service context");
  varnok_api_deinit(context);
  return true;
}

bool TPPPServiceV2::WaitBeforeRetry(TRetryBackoff& ABackoff, TOutageWatch& AOutage) {
  const int32_t wait = ABackoff.Next();
  FState.RetryInMs = wait;
  EnterPhase(TLinkPhase::Retrying);
  FLogger->Debug(u"COM" + IntToString(FDevice.ComNumber) + u": next try in " + IntToString((wait + 999) / 1000) +
                 u" s");
  const int64_t endMs = NowMs() + wait;
  // An outage that becomes due during the wait is told when it does.
  for (;;) {
    const int64_t now = NowMs();
    if (now >= endMs) return !FStopFlag.load();
    const int64_t due = AOutage.MsUntilDue(now);
    const int64_t step = due >= 0 ? std::min(due, endMs - now) : endMs - now;
    if (!WaitOrStop(static_cast<int32_t>(step))) return false;
    TellOutage(AOutage);
  }
}

void TPPPServiceV2::ReportState() {
  if (FOnState && !FStopFlag.load()) FOnState(FState);
}

void TPPPServiceV2::EnterPhase(TLinkPhase APhase) {
  if (FState.Phase == APhase) return;
  FState.Phase = APhase;
  if (APhase != TLinkPhase::Retrying) FState.RetryInMs = 0;
  ReportState();
}

void TPPPServiceV2::ErrorSeen(const String& AError) {
  FState.LastError = AError;
  ++FState.ErrorSerial;
}

void TPPPServiceV2::TellOutage(TOutageWatch& AOutage) {
  String cause;
  if (AOutage.DownDue(NowMs(), cause) && FOnOutage && !FStopFlag.load()) FOnOutage(true, cause);
}

void TPPPServiceV2::TellRecovery(TOutageWatch& AOutage) {
  if (AOutage.Up() && FOnOutage && !FStopFlag.load()) FOnOutage(false, String());
}

bool TPPPServiceV2::WaitOrStop(int32_t AMs) {
  std::unique_lock<std::mutex> lock(FWaitLock);
  FWake.wait_for(lock, std::chrono::milliseconds(AMs), [this] { return FStopFlag.load(); });
  return !FStopFlag.load();
}

void TPPPServiceV2::ThreadTerminated(TNotifyThread* ASender) {
  FLogger->Debug(u"Thread stopped");
  FStarted.store(false);
}

// varnok_api_stop and varnok_api_deinit run on helper threads so that the
// limit holds even when the library hangs in them. What the library relies on
// is kept: the stop may overlap a run of its context, as on the caller's own
// thread; the release waits for the stop's return and the body's end, so it
// follows the last run; a given-up worker never calls the library again, so
// a context is released once at most; a null context is never released.
bool TPPPServiceV2::Stop(const std::function<void()>& AProgress) {
  if (FAbandoned) return false;
  if (!FStarted.load()) return true;
  FStopFlag.store(true);
  {
    // A body waiting before its next try returns at once.
    std::lock_guard<std::mutex> lock(FWaitLock);
  }
  FWake.notify_all();
  FLogger->Debug(log_text::kLinkStopping + IntToString(FDevice.ComNumber));
  const TLinkPauses pauses = GetLinkPauses();
  TStopClock clock(pauses, AProgress);
  // Read after the flag was set: either the body sees the flag before its
  // first run, or this call sees the context and makes that run return. Under
  // the lock: a context the body is releasing for a restart is not read.
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(FContextLock);
    context = FContext.load();
  }
  if (!CallWithinLimit(varnok_api_stop, context, clock, pauses.StopPollMs))
    return Abandon(StopLimitSeconds(pauses), u"varnok_api_stop did not return");
  for (;;) {
    Pause(pauses.StopPollMs);
    if (!FStarted.load()) break;
    // The library's run (or init) never returned: the thread is left where it is.
    if (clock.Expired()) return Abandon(StopLimitSeconds(pauses), u"the link thread did not end");
    clock.Tick();
  }
  Pause(pauses.SettleMs);
  context = FContext.load();
  if (context != nullptr) {
    FLogger->Debug(u"release service context");
    bool released = false;
    try {
      released = CallWithinLimit(varnok_api_deinit, context, clock, pauses.StopPollMs);
    } catch (...) {
      // Cleared even when the release fails; the error still reaches the caller.
      FContext.store(nullptr);
      throw;
    }
    if (!released) {
      // Only the release is left behind: the body has ended, so its thread is
      // joined as a destroyed worker's would be, and no finished thread lingers.
      FThread.reset();
      return Abandon(StopLimitSeconds(pauses), u"varnok_api_deinit did not return");
    }
    FContext.store(nullptr);
  }
  return true;
}

bool TPPPServiceV2::Abandon(int32_t ALimitSeconds, const String& AWhere) {
  // The context stays: a call may still be inside it.
  FAbandoned = true;
  gAnyAbandoned.store(true);
  // Which call held the stop: the library's stop, its run (or init), or its release.
  FLogger->Debug(u"Stopping PPPService on COM" + IntToString(FDevice.ComNumber) + u": " + AWhere);
  FLogger->Error(u"PPPService on COM" + IntToString(FDevice.ComNumber) + u" did not stop within " +
                 IntToString(ALimitSeconds) + u" s and is abandoned");
  return false;
}
