#include "service/framework/ServiceThread.h"

#include <thread>

#include "platform/event_type.h"
#include "platform/exception.h"
#include "platform/thread_launch.h"

namespace {
const char16_t kUnknownError[] = u"unknown error";
}  // namespace

TServiceThread::TServiceThread(TServiceModule& AModule, TServiceStatusSink& ASink) : FModule(AModule), FSink(ASink) {
  // A long start or stop re-reports its pending state with a higher checkpoint.
  FModule.SetProgressHandler([this] { ReportStatus(Status().CurrentState); });
}

TServiceThread::~TServiceThread() {
  if (!FDetached) FModule.SetProgressHandler(nullptr);
}

TServiceStatus TServiceThread::Status() const {
  std::lock_guard<std::mutex> lock(FStatusLock);
  return FStatus;
}

void TServiceThread::ReportStatus(uint32_t AState) {
  TServiceStatus s;
  {
    std::lock_guard<std::mutex> lock(FStatusLock);
    if (!service_state::IsPending(AState))
      FStatus.CheckPoint = 0;
    else if (FStatus.CurrentState == AState)
      ++FStatus.CheckPoint;
    else
      FStatus.CheckPoint = 1;
    FStatus.CurrentState = AState;
    FStatus.ControlsAccepted = AState == service_state::kStartPending ? 0 : service_control::kAcceptAll;
    FStatus.WaitHint = kServiceWaitHint;
    s = FStatus;
  }
  try {
    FSink.SetStatus(s);
  } catch (const std::exception& e) {
    LogError(u"status report", ExceptionMessage(e));
  } catch (...) {
    LogError(u"status report", kUnknownError);
  }
}

void TServiceThread::PostControl(uint32_t ACode) {
  if (ACode == service_control::kStop) {
    // A stop behind a long reload is told now and shown pending: the reload
    // raises its checkpoint as it goes, and cuts itself short.
    const uint32_t state = Status().CurrentState;
    if (state == service_state::kRunning || state == service_state::kPaused) {
      {
        std::lock_guard<std::mutex> lock(FStatusLock);
        FStateBeforeStop = state;
      }
      ReportStatus(service_state::kStopPending);
    }
    FModule.ServiceStopRequested();
  }
  {
    std::lock_guard<std::mutex> lock(FQueueLock);
    FQueue.push_back(ACode);
  }
  FQueueChanged.notify_one();
}

uint32_t TServiceThread::WaitControl() {
  std::unique_lock<std::mutex> lock(FQueueLock);
  FQueueChanged.wait(lock, [this] { return !FQueue.empty(); });
  const uint32_t code = FQueue.front();
  FQueue.pop_front();
  return code;
}

void TServiceThread::LogError(const char16_t* AOperation, const String& AMessage) {
  try {
    FModule.LogMessage(String(u"Service failed on ") + AOperation + u": " + AMessage, event_type::kError, 0, 0);
  } catch (...) {
    // The event log is the last place to report to.
  }
}

void TServiceThread::Run() noexcept {
  ReportStatus(service_state::kStartPending);
  try {
    std::thread worker = LaunchThread([this] { Execute(); });
    worker.join();
  } catch (const std::exception& e) {
    LogError(u"service thread", ExceptionMessage(e));
  } catch (...) {
    LogError(u"service thread", kUnknownError);
  }
  // Stopped is the last word: once it is out, the process may end and the
  // module go, so nothing may reach the module after it.
  FModule.SetProgressHandler(nullptr);
  FDetached = true;
  if (!FRan) {
    std::lock_guard<std::mutex> lock(FStatusLock);
    FStatus.Win32ExitCode = kErrorServiceSpecificError;
    FStatus.ServiceSpecificExitCode = kStartFailedExitCode;
  }
  ReportStatus(service_state::kStopped);
}

void TServiceThread::Execute() noexcept {
  ReportStatus(service_state::kStartPending);
  bool started = true;
  try {
    FModule.ServiceStart(started);
  } catch (const std::exception& e) {
    LogError(u"start", ExceptionMessage(e));
    started = false;
  } catch (...) {
    LogError(u"start", kUnknownError);
    started = false;
  }
  if (!started) return;
  FRan = true;
  ReportStatus(service_state::kRunning);
  try {
    while (!HandleControl(WaitControl())) {
    }
  } catch (const std::exception& e) {
    // Only the wait in the queue is outside HandleControl's guard; should it
    // fail, the service ends as on shutdown.
    LogError(u"control queue", ExceptionMessage(e));
  } catch (...) {
    LogError(u"control queue", kUnknownError);
  }
  // Codes that came in while the service ended: only a status query still means something.
  try {
    std::deque<uint32_t> rest;
    {
      std::lock_guard<std::mutex> lock(FQueueLock);
      rest.swap(FQueue);
    }
    for (uint32_t code : rest)
      if (code == service_control::kInterrogate) FSink.SetStatus(Status());
  } catch (const std::exception& e) {
    LogError(u"interrogate", ExceptionMessage(e));
  } catch (...) {
    LogError(u"interrogate", kUnknownError);
  }
}

bool TServiceThread::HandleControl(uint32_t ACode) {
  uint32_t before = Status().CurrentState;
  if (before == service_state::kStopPending) {
    // Shown pending when the stop arrived: a failure goes back to what was before.
    std::lock_guard<std::mutex> lock(FStatusLock);
    before = FStateBeforeStop;
  }
  const char16_t* operation = u"control";
  bool done = false;
  try {
    switch (ACode) {
      case service_control::kStop: {
        operation = u"stop";
        ReportStatus(service_state::kStopPending);
        bool stopped = true;
        FModule.ServiceStop(stopped);
        if (!stopped) {
          ReportStatus(before);
          return false;
        }
        return true;
      }
      case service_control::kPause:
        operation = u"pause";
        ReportStatus(service_state::kPausePending);
        ReportStatus(service_state::kPaused);
        break;
      case service_control::kContinue:
        operation = u"continue";
        ReportStatus(service_state::kContinuePending);
        ReportStatus(service_state::kRunning);
        break;
      case service_control::kParamChange:
        // Queued with the other codes: never beside a start or a stop.
        operation = u"parameters changed";
        FModule.ServiceParamChange();
        break;
      case service_control::kInterrogate:
        operation = u"interrogate";
        FSink.SetStatus(Status());
        break;
      case service_control::kShutdown:
        // No stop handler: the links end with the process.
        ReportStatus(service_state::kStopPending);
        done = true;
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    if (ACode != service_control::kShutdown) ReportStatus(before);
    LogError(operation, ExceptionMessage(e));
  } catch (...) {
    if (ACode != service_control::kShutdown) ReportStatus(before);
    LogError(operation, kUnknownError);
  }
  return done;
}
