#pragma once
// The link worker: runs one register's PPP link through the network library on
// a thread of its own.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "diagnostics/untLogger.h"
#include "link/LinkState.h"
#include "settings/PPPDevice.h"

class TNotifyThread;
class TOutageWatch;
class TRetryBackoff;
struct TLinkPauses;

class TPPPServiceV2 {
 public:
  TPPPServiceV2();
  // Stops the link first; never throws. A worker whose link was abandoned
  // must not be destroyed: its thread still uses the worker's fields.
  ~TPPPServiceV2();
  TPPPServiceV2(const TPPPServiceV2&) = delete;
  TPPPServiceV2& operator=(const TPPPServiceV2&) = delete;

  // Starts the link for ADevice and returns after about one second. Raises
  // Exception("varnok api not loaded") when the network library cannot be bound,
  // and std::system_error, with the worker left not started, when its thread
  // cannot be created. Raises Exception when the old link of another
  // register had to be abandoned.
  void Start(const TPPPDevice& ADevice);
  // Stops the link and releases its context; returns false when the library
  // did not return within the stop limit (GetLinkPauses), which covers its
  // stop, the end of its run and its release: the link is then abandoned, its
  // context kept (a call may still be inside it), and the worker must be kept
  // alive until the process ends. AProgress, when set, is called every
  // StopProgressMs while the stop waits.
  bool Stop(const std::function<void()>& AProgress = nullptr);
  // Called on the link's thread, once per outage each way: ADown true when
  // the link has been down for OutageReportMs (GetLinkPauses), with the cause
  // in the event log's words; false when it runs again after that. Never once
  // a stop was asked. Set before Start.
  using TOutageHandler = std::function<void(bool ADown, const String& ACause)>;
  void SetOutageHandler(TOutageHandler AHandler) { FOnOutage = std::move(AHandler); }
  // Called on the link's thread when its phase, attempts or last error
  // change; never once a stop was asked. Set before Start.
  void SetStateHandler(TLinkStateHandler AHandler) { FOnState = std::move(AHandler); }
  bool Abandoned() const { return FAbandoned; }
  // True once any worker of the process was abandoned: a thread may still come
  // back from the library and use the process log.
  static bool AnyAbandoned();
  const TPPPDevice& Device() const { return FDevice; }

  // (private members are the worker's own; see PPPService_v2.cpp)
 private:
  void ThreadExecute(TNotifyThread* ASender);
  void ThreadTerminated(TNotifyThread* ASender);
  // Runs the context until a stop (false) or until its runs have returned
  // nothing but errors for the error window (true: the context is dead).
  bool RunUntilDead(const TLinkPauses& APauses, TRetryBackoff& ABackoff, TOutageWatch& AOutage);
  // Releases a dead context on the body's thread; false when a stop was asked
  // (Stop releases it then).
  bool ReleaseForRestart();
  // The back-off's next wait; false when a stop ended it.
  bool WaitBeforeRetry(TRetryBackoff& ABackoff, TOutageWatch& AOutage);
  bool WaitOrStop(int32_t AMs);
  // Tells the handler of an outage that has become due, or of its end.
  void TellOutage(TOutageWatch& AOutage);
  void TellRecovery(TOutageWatch& AOutage);
  // Tells the state handler of FState, unless a stop was asked.
  void ReportState();
  void EnterPhase(TLinkPhase APhase);
  void ErrorSeen(const String& AError);
  // Gives the link up (see Stop) and returns false.
  bool Abandon(int32_t ALimitSeconds, const String& AWhere);

  std::unique_ptr<TNotifyThread> FThread;
  TPPPDevice FDevice;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FStopFlag{false};
  std::unique_ptr<TLogger> FLogger;
  std::atomic<void*> FContext{nullptr};
  std::mutex FContextLock;  // a restart's release against Stop's read of the context
  std::mutex FWaitLock;     // with FWake: the body's waits, which a stop cuts short
  std::condition_variable FWake;
  TOutageHandler FOnOutage;
  TLinkStateHandler FOnState;
  TLinkState FState;        // the link's thread only
  bool FAbandoned = false;  // the controller's thread only
};
