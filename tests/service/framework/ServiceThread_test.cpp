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
  void SetStatus(const TServiceStatus& s) override {
    std::lock_guard<std::mutex> g(Lock);
    if (FailNext) {
      FailNext = false;
      throw Exception(u"access denied");
    }
    Reports.push_back(s);
  }
  std::vector<TServiceStatus> Snapshot() {
    std::lock_guard<std::mutex> g(Lock);
    return Reports;
  }
  std::mutex Lock;  // guards Reports and FailNext: service thread and test thread
  std::vector<TServiceStatus> Reports;
  bool FailNext = false;
};

class TScriptedModule : public TServiceModule {
 public:
  explicit TScriptedModule(TEventLogWriter& E) : TServiceModule(u"tovrikservice", u"x", E) {}
  int StartSteps = 0;
  bool StartResult = true;
  bool StartThrows = false;
  bool StopResult = true;
  bool StopThrows = false;
  std::atomic<int> Stops{0};
  std::atomic<int> Starts{0};
  // Runs at the end of the stop handler.
  std::function<void()> AfterStop;
  void ServiceStart(bool& Started) override {
    ++Starts;
    if (StartThrows) throw Exception(u"boom");
    for (int i = 0; i < StartSteps; ++i) ReportProgress();
    Started = StartResult;
  }
  void ServiceStop(bool& Stopped) override {
    ++Stops;
    if (StopThrows) {
      StopThrows = false;
      throw Exception(u"stop broke");
    }
    ReportProgress();
    Stopped = StopResult;
    if (AfterStop) AfterStop();
  }
};

struct Seen {
  uint32_t State, Accepted, CheckPoint;
  bool operator==(const Seen& o) const {
    return State == o.State && Accepted == o.Accepted && CheckPoint == o.CheckPoint;
  }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.State << "," << s.Accepted << "," << s.CheckPoint << "}";
}

class ServiceThreadTest : public ::testing::Test {
 protected:
  std::vector<Seen> Statuses() {
    std::vector<Seen> r;
    for (const auto& s : Sink.Snapshot()) {
      EXPECT_EQ(s.WaitHint, 5000u);
      r.push_back({s.CurrentState, s.ControlsAccepted, s.CheckPoint});
    }
    return r;
  }
  // Runs the service thread to its end; fails instead of hanging.
  void RunToEnd() {
    auto done = std::async(std::launch::async, [this] { Thread.Execute(); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "service thread did not end";
      Thread.PostControl(ctl::Shutdown);
    }
    done.get();
  }
  // The same for the service main procedure's part, which must never raise.
  void RunMainToEnd() {
    auto done = std::async(std::launch::async, [this] { Thread.Run(); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "service main procedure did not end";
      Thread.PostControl(ctl::Shutdown);
    }
    EXPECT_NO_THROW(done.get());
  }

  TFakeEventLog EventLog;
  TScriptedModule Module{EventLog};
  TRecordingSink Sink;
  TServiceThread Thread{Module, Sink};
};

TEST_F(ServiceThreadTest, StartReportsProgressThenStopEndsTheThread) {
  Module.StartSteps = 3;
  Thread.PostControl(ctl::Stop);
  RunToEnd();
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1},
                                           {StartPending, 0, 2},
                                           {StartPending, 0, 3},
                                           {StartPending, 0, 4},
                                           {Running, 7, 0},
                                           {StopPending, 7, 1},
                                           {StopPending, 7, 2}}));
  EXPECT_EQ(Module.Stops, 1);
  EXPECT_TRUE(EventLog.Events.empty());
}

TEST_F(ServiceThreadTest, FailedStartEndsWithoutRunning) {
  Module.StartResult = false;
  RunToEnd();
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1}}));
}

TEST_F(ServiceThreadTest, StartHandlerErrorIsLoggedWithEventIdZero) {
  Module.StartThrows = true;
  RunToEnd();
  ASSERT_EQ(EventLog.Events.size(), 1u);
  EXPECT_EQ(EventLog.Events[0].EventID, 0u);
  EXPECT_EQ(EventLog.Events[0].EventType, 1);
  EXPECT_NE(EventLog.Events[0].Message.find(u"boom"), String::npos);
}

TEST_F(ServiceThreadTest, StopWhilePausedIsHandled) {
  auto done = std::async(std::launch::async, [this] { Thread.Execute(); });
  Thread.PostControl(ctl::Pause);
  // Wait until the thread sits paused in its queue, then stop it.
  for (int i = 0; i < 500 && Thread.Status().CurrentState != Paused; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(Thread.Status().CurrentState, Paused);
  Thread.PostControl(ctl::Stop);
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1},
                                           {Running, 7, 0},
                                           {PausePending, 7, 1},
                                           {Paused, 7, 0},
                                           {StopPending, 7, 1},
                                           {StopPending, 7, 2}}));
  EXPECT_EQ(Module.Stops, 1);
}

TEST_F(ServiceThreadTest, PauseContinueInterrogateAndOtherCodes) {
  for (uint32_t code : {ctl::Pause, ctl::Interrogate, ctl::Continue, 128u, ctl::Stop}) Thread.PostControl(code);
  RunToEnd();
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1},
                                           {Running, 7, 0},
                                           {PausePending, 7, 1},
                                           {Paused, 7, 0},
                                           {Paused, 7, 0},
                                           {ContinuePending, 7, 1},
                                           {Running, 7, 0},
                                           {StopPending, 7, 1},
                                           {StopPending, 7, 2}}));
}

TEST_F(ServiceThreadTest, FailingStopRestoresRunningAndShutdownSkipsTheStopHandler) {
  Module.StopThrows = true;
  Thread.PostControl(ctl::Stop);
  Thread.PostControl(ctl::Shutdown);
  RunToEnd();
  EXPECT_EQ(Statuses(),
            (std::vector<Seen>{
                {StartPending, 0, 1}, {Running, 7, 0}, {StopPending, 7, 1}, {Running, 7, 0}, {StopPending, 7, 1}}));
  EXPECT_EQ(Module.Stops, 1);
  ASSERT_EQ(EventLog.Events.size(), 1u);
  EXPECT_EQ(EventLog.Events[0].EventID, 0u);
  EXPECT_EQ(EventLog.Events[0].EventType, 1);
  EXPECT_NE(EventLog.Events[0].Message.find(u"stop broke"), String::npos);
}

TEST_F(ServiceThreadTest, StopHandlerSayingNotStoppedKeepsRunning) {
  Module.StopResult = false;
  Thread.PostControl(ctl::Stop);
  Thread.PostControl(ctl::Shutdown);
  RunToEnd();
  const auto s = Statuses();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[s.size() - 2], (Seen{Running, 7, 0}));
  EXPECT_EQ(s.back(), (Seen{StopPending, 7, 1}));
}

TEST_F(ServiceThreadTest, FailingStatusReportIsLogged) {
  Sink.FailNext = true;
  Thread.PostControl(ctl::Stop);
  RunToEnd();
  ASSERT_EQ(EventLog.Events.size(), 1u);
  EXPECT_EQ(EventLog.Events[0].EventID, 0u);
  EXPECT_NE(EventLog.Events[0].Message.find(u"access denied"), String::npos);
  EXPECT_EQ(Module.Stops, 1);
}

// A query queued behind the stop is answered after the stop handler; a status
// report failing there is written to the event log (event ID 0) instead of
// ending the process, and stopped is still reported.
TEST_F(ServiceThreadTest, FailingAnswerToAQueryBehindTheStopIsLoggedAndStoppedIsReported) {
  Module.AfterStop = [this] {
    std::lock_guard<std::mutex> g(Sink.Lock);
    Sink.FailNext = true;
  };
  Thread.PostControl(ctl::Stop);
  Thread.PostControl(ctl::Interrogate);
  RunMainToEnd();
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1},
                                           {StartPending, 0, 2},
                                           {Running, 7, 0},
                                           {StopPending, 7, 1},
                                           {StopPending, 7, 2},
                                           {Stopped, 7, 0}}));
  ASSERT_EQ(EventLog.Events.size(), 1u);
  EXPECT_EQ(EventLog.Events[0].EventID, 0u);
  EXPECT_EQ(EventLog.Events[0].EventType, 1);
  EXPECT_NE(EventLog.Events[0].Message.find(u"interrogate"), String::npos);
  EXPECT_NE(EventLog.Events[0].Message.find(u"access denied"), String::npos);
  EXPECT_EQ(Module.Stops, 1);
}

// The service thread cannot be created: the error goes to the event log and
// the service reports stopped, without the start handler ever running.
TEST_F(ServiceThreadTest, ServiceThreadThatCannotBeCreatedEndsInStopped) {
  TThreadLaunchFaults faults({1});
  RunMainToEnd();
  EXPECT_EQ(Statuses(), (std::vector<Seen>{{StartPending, 0, 1}, {Stopped, 7, 0}}));
  EXPECT_EQ(Module.Starts, 0);
  ASSERT_EQ(EventLog.Events.size(), 1u);
  EXPECT_EQ(EventLog.Events[0].EventID, 0u);
  EXPECT_EQ(EventLog.Events[0].EventType, 1);
  const String reason =
      ExceptionMessage(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
  EXPECT_NE(EventLog.Events[0].Message.find(reason), String::npos) << Utf16ToUtf8(EventLog.Events[0].Message);
}

// The stopped report tells the service manager whether the service ran: a
// start that failed, raised or never got its thread ends with the
// service-specific exit code, so sc query shows the failure.
TEST_F(ServiceThreadTest, StoppedCarriesAnExitCodeOnlyWhenTheServiceNeverRan) {
  struct TExitCase {
    const char* Name;
    bool StartResult;
    bool StartThrows;
    bool ThreadFails;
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
      std::unique_ptr<TThreadLaunchFaults> faults;
      if (c.ThreadFails) faults = std::make_unique<TThreadLaunchFaults>(std::set<int>{1});
      thread.PostControl(ctl::Stop);
      auto done = std::async(std::launch::async, [&thread] { thread.Run(); });
      ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    const auto reports = sink.Snapshot();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().CurrentState, Stopped);
    EXPECT_EQ(reports.back().Win32ExitCode, c.Win32ExitCode);
    EXPECT_EQ(reports.back().ServiceSpecificExitCode, c.ServiceSpecificExitCode);
    for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].Win32ExitCode, 0u) << "report " << i;
  }
}

}  // namespace
