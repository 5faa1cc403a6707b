/*
 * Drives TServiceThread with a scripted module and a recording status sink, then compares the
 * reported states, the handler calls and the event log. Most tests queue their controls before the
 * thread runs; it starts the module, takes the controls in order and goes on until a stop succeeds
 * or a shutdown comes. Execute is the thread's own work, while Run wraps it with a start-pending
 * report before and a stopped report after. Handlers and reports run on another thread than the
 * test, so the sink has a lock and the handler counters are atomic.
 */
#include "service/framework/ServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <system_error>
#include <thread>

#include "platform/ThreadLaunchFaults.h"
#include "platform/exception.h"
#include "service/ServiceFakes.h"

namespace {
using namespace service_state;
namespace ctl = service_control;

class TRecordingSink : public TServiceStatusSink {
 public:
  // With FailNext set, one report is lost: it raises instead of being recorded, and the flag
  // clears itself so that the next report gets through. Expected lists therefore leave out the
  // failed report.
  void SetStatus(const TServiceStatus& AS) override {
    std::lock_guard<std::mutex> g(Lock);
    if (FailNext) {
      FailNext = false;
      throw Exception(u"access denied");
    }
    Reports.push_back(AS);
  }
  // Copies under the lock, so a test can look while the service thread may still be reporting.
  std::vector<TServiceStatus> Snapshot() {
    std::lock_guard<std::mutex> g(Lock);
    return Reports;
  }
  std::mutex Lock;  // guards Reports and FailNext: service thread and test thread
  std::vector<TServiceStatus> Reports;
  bool FailNext = false;
};

// Module whose handlers follow the public fields. The plain fields are set before the service
// thread starts; the counters are atomic because the handlers raise them on that thread.
class TScriptedModule : public TServiceModule {
 public:
  explicit TScriptedModule(TEventLogWriter& AE) : TServiceModule(u"tovrikservice", u"x", AE) {}
  int StartSteps = 0;
  bool StartResult = true;
  bool StartThrows = false;
  bool StopResult = true;
  bool StopThrows = false;
  std::atomic<int> Stops{0};
  std::atomic<int> Starts{0};
  // Runs at the end of the stop handler.
  std::function<void()> AfterStop;
  void ServiceStart(bool& AStarted) override {
    ++Starts;
    if (StartThrows) throw Exception(u"boom");
    // Each step adds one start-pending report with the next checkpoint. The thread itself has
    // reported checkpoint 1 before, so three steps give 2, 3 and 4.
    for (int i = 0; i < StartSteps; ++i) ReportProgress();
    AStarted = StartResult;
  }
  std::atomic<int> ParamChanges{0};
  bool ParamChangeThrows = false;
  void ServiceParamChange() override {
    ++ParamChanges;
    if (ParamChangeThrows) throw Exception(u"reload broke");
  }
  void ServiceStop(bool& AStopped) override {
    ++Stops;
    if (StopThrows) {
      // Cleared before raising, so only the first stop fails. The exception comes before
      // ReportProgress, which is why a failing stop shows checkpoint 1 but no 2.
      StopThrows = false;
      throw Exception(u"stop broke");
    }
    ReportProgress();
    AStopped = StopResult;
    if (AfterStop) AfterStop();
  }
};

// The part of a status that the tests compare. The equality is needed to compare whole vectors,
// and the stream operator lets a failed comparison print readable values.
struct TSeen {
  uint32_t State, Accepted, CheckPoint;
  bool operator==(const TSeen& AO) const {
    return State == AO.State && Accepted == AO.Accepted && CheckPoint == AO.CheckPoint;
  }
};
std::ostream& operator<<(std::ostream& AOs, const TSeen& AS) {
  return AOs << "{" << AS.State << "," << AS.Accepted << "," << AS.CheckPoint << "}";
}

class TServiceThreadTest : public ::testing::Test {
 protected:
  std::vector<TSeen> Statuses() {
    std::vector<TSeen> r;
    for (const auto& s : FSink.Snapshot()) {
      // The wait hint is the same in each report, so it is checked here once for all tests that
      // use this helper.
      EXPECT_EQ(s.WaitHint, 5000u);
      r.push_back({s.CurrentState, s.ControlsAccepted, s.CheckPoint});
    }
    return r;
  }
  // Runs the service thread to its end; fails instead of hanging.
  void RunToEnd() {
    auto done = std::async(std::launch::async, [this] { FThread.Execute(); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "service thread did not end";
      // Without this the get below would block for good, as would the destructor of a future from
      // std::async. The shutdown lets the thread end after the failure has been noted.
      FThread.PostControl(ctl::kShutdown);
    }
    done.get();
  }
  // The same for the service main procedure's part, which must never raise.
  void RunMainToEnd() {
    auto done = std::async(std::launch::async, [this] { FThread.Run(); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "service main procedure did not end";
      FThread.PostControl(ctl::kShutdown);
    }
    EXPECT_NO_THROW(done.get());
  }

  // The order of these members matters: the module takes the event log, and the thread takes the
  // module and the sink. Being declared last, the thread is built last and destroyed first.
  TFakeEventLog FEventLog;
  TScriptedModule FModule{FEventLog};
  TRecordingSink FSink;
  TServiceThread FThread{FModule, FSink};
};

TEST_F(TServiceThreadTest, StartReportsProgressThenStopEndsTheThread) {
  FModule.StartSteps = 3;
  // Queued before the thread exists; it waits until the start handler is done and the service has
  // reported running.
  FThread.PostControl(ctl::kStop);
  RunToEnd();
  // Accepted is 0 while the start is pending and 15 from running on. The checkpoint is 0 in a
  // settled state and starts at 1 again for each pending one. Execute reports no stopped state;
  // that comes from Run.
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1},
                                            {kStartPending, 0, 2},
                                            {kStartPending, 0, 3},
                                            {kStartPending, 0, 4},
                                            {kRunning, 15, 0},
                                            {kStopPending, 15, 1},
                                            {kStopPending, 15, 2}}));
  EXPECT_EQ(FModule.Stops, 1);
  EXPECT_TRUE(FEventLog.Events.empty());
}

// No control is posted: a start handler that says not started has to end the thread by itself,
// without a running report.
TEST_F(TServiceThreadTest, FailedStartEndsWithoutRunning) {
  FModule.StartResult = false;
  RunToEnd();
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1}}));
}

TEST_F(TServiceThreadTest, StartHandlerErrorIsLoggedWithEventIdZero) {
  FModule.StartThrows = true;
  RunToEnd();
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0u);
  EXPECT_EQ(FEventLog.Events[0].EventType, 1);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"boom"), String::npos);
}

TEST_F(TServiceThreadTest, StopWhilePausedIsHandled) {
  auto done = std::async(std::launch::async, [this] { FThread.Execute(); });
  FThread.PostControl(ctl::kPause);
  // Wait until the thread sits paused in its queue, then stop it.
  for (int i = 0; i < 500 && FThread.Status().CurrentState != kPaused; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The loop above gives up after 500 waits of 2 ms, about a second, so a thread that never pauses
  // fails here.
  ASSERT_EQ(FThread.Status().CurrentState, kPaused);
  FThread.PostControl(ctl::kStop);
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // One report more than for a stop queued in advance: 1 as the control arrives, 2 as the thread
  // takes it, 3 from the stop handler's own progress.
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1},
                                            {kRunning, 15, 0},
                                            {kPausePending, 15, 1},
                                            {kPaused, 15, 0},
                                            {kStopPending, 15, 1},  // as the stop arrived
                                            {kStopPending, 15, 2},
                                            {kStopPending, 15, 3}}));
  EXPECT_EQ(FModule.Stops, 1);
}

TEST_F(TServiceThreadTest, PauseContinueInterrogateAndOtherCodes) {
  // Interrogate repeats the current state, hence the second paused report. Code 128 leaves no
  // report at all: running is followed directly by the stop.
  for (uint32_t code : {ctl::kPause, ctl::kInterrogate, ctl::kContinue, 128u, ctl::kStop}) FThread.PostControl(code);
  RunToEnd();
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1},
                                            {kRunning, 15, 0},
                                            {kPausePending, 15, 1},
                                            {kPaused, 15, 0},
                                            {kPaused, 15, 0},
                                            {kContinuePending, 15, 1},
                                            {kRunning, 15, 0},
                                            {kStopPending, 15, 1},
                                            {kStopPending, 15, 2}}));
}

// The parameters-changed control reaches the module in its turn, paused or
// not, and changes no state; a failing one is logged and the service runs on.
TEST_F(TServiceThreadTest, ParamChangeReachesTheModuleInItsTurn) {
  // Stays set, unlike StopThrows, so both reloads fail: two calls, two log entries, one while
  // running and one while paused.
  FModule.ParamChangeThrows = true;
  for (uint32_t code : {ctl::kParamChange, ctl::kPause, ctl::kParamChange, ctl::kContinue, ctl::kStop})
    FThread.PostControl(code);
  RunToEnd();
  EXPECT_EQ(FModule.ParamChanges.load(), 2);
  // A failed one reports the state it found again.
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1},
                                            {kRunning, 15, 0},
                                            {kRunning, 15, 0},
                                            {kPausePending, 15, 1},
                                            {kPaused, 15, 0},
                                            {kPaused, 15, 0},
                                            {kContinuePending, 15, 1},
                                            {kRunning, 15, 0},
                                            {kStopPending, 15, 1},
                                            {kStopPending, 15, 2}}));
  ASSERT_EQ(FEventLog.Events.size(), 2u);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"reload broke"), String::npos);
}

TEST_F(TServiceThreadTest, FailingStopRestoresRunningAndShutdownSkipsTheStopHandler) {
  FModule.StopThrows = true;
  FThread.PostControl(ctl::kStop);
  // The failed stop leaves the service running, so the test needs this second control to end the
  // thread. Shutdown does not call the stop handler, which keeps Stops at 1, and its pending
  // report starts at checkpoint 1 again.
  FThread.PostControl(ctl::kShutdown);
  RunToEnd();
  EXPECT_EQ(
      Statuses(),
      (std::vector<TSeen>{
          {kStartPending, 0, 1}, {kRunning, 15, 0}, {kStopPending, 15, 1}, {kRunning, 15, 0}, {kStopPending, 15, 1}}));
  EXPECT_EQ(FModule.Stops, 1);
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0u);
  EXPECT_EQ(FEventLog.Events[0].EventType, 1);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"stop broke"), String::npos);
}

TEST_F(TServiceThreadTest, StopHandlerSayingNotStoppedKeepsRunning) {
  FModule.StopResult = false;
  FThread.PostControl(ctl::kStop);
  FThread.PostControl(ctl::kShutdown);
  RunToEnd();
  const auto s = Statuses();
  // Guards the index below, where a size under 2 would wrap around.
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[s.size() - 2], (TSeen{kRunning, 15, 0}));
  EXPECT_EQ(s.back(), (TSeen{kStopPending, 15, 1}));
}

TEST_F(TServiceThreadTest, FailingStatusReportIsLogged) {
  // Hits the very first report, start pending. The error is logged and the thread still starts the
  // module and handles the stop.
  FSink.FailNext = true;
  FThread.PostControl(ctl::kStop);
  RunToEnd();
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0u);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"access denied"), String::npos);
  EXPECT_EQ(FModule.Stops, 1);
}

// A query queued behind the stop is answered after the stop handler; a status
// report failing there is written to the event log (event ID 0) instead of
// ending the process, and stopped is still reported.
TEST_F(TServiceThreadTest, FailingAnswerToAQueryBehindTheStopIsLoggedAndStoppedIsReported) {
  // Runs after the handler's own progress report, so checkpoint 2 is still recorded and the next
  // report, the answer to the query, is the one that fails. Taking the lock here cannot deadlock,
  // as SetStatus has released it by then.
  FModule.AfterStop = [this] {
    std::lock_guard<std::mutex> g(FSink.Lock);
    FSink.FailNext = true;
  };
  FThread.PostControl(ctl::kStop);
  FThread.PostControl(ctl::kInterrogate);
  RunMainToEnd();
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1},
                                            {kStartPending, 0, 2},
                                            {kRunning, 15, 0},
                                            {kStopPending, 15, 1},
                                            {kStopPending, 15, 2},
                                            {kStopped, 15, 0}}));
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0u);
  EXPECT_EQ(FEventLog.Events[0].EventType, 1);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"interrogate"), String::npos);
  EXPECT_NE(FEventLog.Events[0].Message.find(u"access denied"), String::npos);
  EXPECT_EQ(FModule.Stops, 1);
}

// The service thread cannot be created: the error goes to the event log and
// the service reports stopped, without the start handler ever running.
TEST_F(TServiceThreadTest, ServiceThreadThatCannotBeCreatedEndsInStopped) {
  // Must exist before Run tries to create the service thread. The start-pending report expected
  // below comes from Run itself, ahead of that attempt.
  TThreadLaunchFaults faults({1});
  RunMainToEnd();
  EXPECT_EQ(Statuses(), (std::vector<TSeen>{{kStartPending, 0, 1}, {kStopped, 15, 0}}));
  EXPECT_EQ(FModule.Starts, 0);
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0u);
  EXPECT_EQ(FEventLog.Events[0].EventType, 1);
  // Built from the same kind of error instead of a fixed text, because the wording of a system
  // error depends on the standard library.
  const String reason =
      ExceptionMessage(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
  EXPECT_NE(FEventLog.Events[0].Message.find(reason), String::npos) << Utf16ToUtf8(FEventLog.Events[0].Message);
}

// The stopped report tells the service manager whether the service ran: a
// start that failed, raised or never got its thread ends with the
// service-specific exit code, so sc query shows the failure.
TEST_F(TServiceThreadTest, StoppedCarriesAnExitCodeOnlyWhenTheServiceNeverRan) {
  struct TExitCase {
    const char* Name;
    bool StartResult;
    bool StartThrows;
    bool ThreadFails;
    // 1066 is the Windows code that refers the reader to the service-specific exit code, here 1. A
    // service that ran leaves both at 0.
    uint32_t Win32ExitCode;
    uint32_t ServiceSpecificExitCode;
  };
  const TExitCase cases[] = {
      {"ran and stopped", true, false, false, 0, 0},
      {"start said not started", false, false, false, 1066, 1},
      {"start raised", true, true, false, 1066, 1},
      {"no service thread", true, false, true, 1066, 1},
  };
  for (const TExitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeEventLog eventLog;
    TScriptedModule module(eventLog);
    module.StartResult = c.StartResult;
    module.StartThrows = c.StartThrows;
    TRecordingSink sink;
    {
      TServiceThread thread(module, sink);
      // Held by pointer so that only the row without a service thread has the fault in place.
      std::unique_ptr<TThreadLaunchFaults> faults;
      if (c.ThreadFails) faults = std::make_unique<TThreadLaunchFaults>(std::set<int>{1});
      // Only the first row needs this to end; in the others the service never runs and Run returns
      // without it.
      thread.PostControl(ctl::kStop);
      // Declared after the thread and the faults, so on leaving the block the future goes first
      // and waits for Run before the objects Run uses are destroyed.
      auto done = std::async(std::launch::async, [&thread] { thread.Run(); });
      ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    const auto reports = sink.Snapshot();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().CurrentState, kStopped);
    EXPECT_EQ(reports.back().Win32ExitCode, c.Win32ExitCode);
    EXPECT_EQ(reports.back().ServiceSpecificExitCode, c.ServiceSpecificExitCode);
    // Only the last report may carry an exit code. Writing i + 1 avoids subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].Win32ExitCode, 0u) << "report " << i;
  }
}

}  // namespace
