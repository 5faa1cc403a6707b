// The link worker driven against the simulated network library.
#include <algorithm>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "link/PPPService_v2.h"
#include "link/varnok_api_v2.h"
#include "platform/ThreadLaunchFaults.h"
#include "platform/exception.h"
#include "platform/main_thread_queue.h"

using namespace linktest;

namespace {

std::vector<String> StartLines(int32_t ACom, int32_t APort) {
  const String p = u"TPPPServiceV2 ";
  return {p + u"Starting varnok on COM" + IntToString(ACom),
          p + u"  TCP Port = " + IntToString(APort),
          p + u"  TCP Port KKT = " + IntToString(APort + 1),
          p + u"  Socks Port = 1080",
          p + u"  IP = 192.168.1.1",
          p + u"  IP KKT = 192.168.1.2",
          p + u"  DNS = 8.8.8.8"};
}

std::vector<TTraceCall> CallsOf(const std::vector<TTraceCall>& ACalls, const std::string& AEntry) {
  std::vector<TTraceCall> out;
  for (const auto& c : ACalls)
    if (c.Entry == AEntry) out.push_back(c);
  return out;
}

class TPPPServiceV2Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSim.Loaded()) << "the simulator must be beside the test executable";
    FSaved = GetLinkPauses();
  }
  void TearDown() override { SetLinkPauses(FSaved); }

  // Short pauses for the tests that are not about timing.
  void ShortPauses() { SetLinkPauses({100, 10, 50, 50}); }

  TLogCapture FLog;
  TSimLibrary FSim;
  TLinkPauses FSaved;
};

// Start and Stop on the service thread (not the main thread), real pauses: the
// main thread runs "Thread stopped" during Stop's 500 ms pause.
TEST_F(TPPPServiceV2Test, LifeCycleWithStopOffTheMainThread) {
  auto worker = std::make_unique<TPPPServiceV2>();
  uint64_t serviceThread = 0;
  std::chrono::steady_clock::duration startTook{}, stopTook{};
  RunOffMainThread([&] {
    serviceThread = FSim.ThreadId();
    auto t0 = std::chrono::steady_clock::now();
    worker->Start(Device());
    startTook = std::chrono::steady_clock::now() - t0;
    t0 = std::chrono::steady_clock::now();
    worker->Stop();
    stopTook = std::chrono::steady_clock::now() - t0;
    worker.reset();
  });
  EXPECT_GE(startTook, std::chrono::milliseconds(1000));
  EXPECT_GE(stopTook, std::chrono::milliseconds(600));

  const auto texts = FLog.Texts();
  std::vector<String> expected = StartLines(3, 7777);
  for (const char16_t* t : {u"Thread started", u"TPPPServiceV2 Stopping PPPService on COM3",
                            u"TPPPServiceV2 Thread stopped", u"TPPPServiceV2 release service context"})
    expected.push_back(t);
  // The binding lines come first on the first start of the process.
  ASSERT_GE(texts.size(), expected.size());
  EXPECT_EQ(std::vector<String>(texts.end() - expected.size(), texts.end()), expected);

  const auto calls = FSim.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].Entry, "varnok_api_init");
  EXPECT_EQ(calls[0].Doc, Device().ToJsonString());
  EXPECT_EQ(calls[1].Entry, "varnok_api_stop");
  EXPECT_EQ(calls[2].Entry, "varnok_api_run");
  EXPECT_EQ(calls[2].Note, "stopped");
  EXPECT_EQ(calls[3].Entry, "varnok_api_deinit");
  EXPECT_EQ(calls[3].Note, "");  // released only after the last run returned
  for (const auto& c : calls) EXPECT_EQ(c.Ctx, calls[0].Result) << c.Entry;
  // init and run on the worker's thread; stop and deinit on helper threads
  // of the stop, so that its limit holds over them too.
  EXPECT_EQ(calls[0].Tid, calls[2].Tid);
  EXPECT_NE(calls[0].Tid, serviceThread);
  for (const size_t helped : {1u, 3u}) {
    EXPECT_NE(calls[helped].Tid, calls[0].Tid) << calls[helped].Entry;
    EXPECT_NE(calls[helped].Tid, serviceThread) << calls[helped].Entry;
  }
}

// Everything on the main thread, the worker destroyed with its link running:
// "Thread stopped" comes while the destructor waits for the thread, after the
// context was released, and nothing deadlocks.
TEST_F(TPPPServiceV2Test, DestroyedOnTheMainThreadWithItsLinkRunning) {
  ASSERT_TRUE(main_thread_queue::IsMainThread());
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());
  worker.reset();

  const auto texts = FLog.Texts();
  const int stopping = IndexOf(texts, u"TPPPServiceV2 Stopping PPPService on COM3");
  const int released = IndexOf(texts, u"TPPPServiceV2 release service context");
  const int stopped = IndexOf(texts, u"TPPPServiceV2 Thread stopped");
  ASSERT_GE(stopping, 0);
  EXPECT_GT(released, stopping);
  EXPECT_GT(stopped, released);

  const auto calls = FSim.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls.back().Entry, "varnok_api_deinit");
  EXPECT_EQ(calls.back().Note, "");
  EXPECT_NE(calls[1].Tid, calls[0].Tid);  // stop not on the worker's thread
}

// A register whose port is away (switched off, its adapter unplugged): the
// marker file the simulator looks at, unique to the test.
class TPortAway {
 public:
  TPortAway()
      : FName("away-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".marker"),
        FPath(ExecutableFolder() / FName) {}
  ~TPortAway() { Back(); }
  const std::string& Name() const { return FName; }
  void Away() { std::ofstream(FPath) << "away"; }
  void Back() {
    std::error_code ec;
    std::filesystem::remove(FPath, ec);
  }

 private:
  std::string FName;
  std::filesystem::path FPath;
};

// Short pauses with a quick back-off and error window; an outage is told after 150 ms.
TLinkPauses RetryPauses(int32_t AFirstMs, int32_t AMaxMs, int32_t AErrorWindowMs) {
  TLinkPauses p{100, 10, 50, 50};
  p.RetryFirstMs = AFirstMs;
  p.RetryMaxMs = AMaxMs;
  p.ErrorWindowMs = AErrorWindowMs;
  p.OutageReportMs = 150;
  return p;
}

// What a worker told from its link's thread, a line each.
class TToldLines {
 public:
  void Add(String ALine) {
    std::lock_guard<std::mutex> lock(FLock);
    FTold.push_back(std::move(ALine));
  }
  std::vector<String> Told() {
    std::lock_guard<std::mutex> lock(FLock);
    return FTold;
  }

 private:
  std::mutex FLock;
  std::vector<String> FTold;
};

// Outages as "down: cause" and "up".
TPPPServiceV2::TOutageHandler OutageLines(TToldLines& ALines) {
  return [&ALines](bool ADown, const String& ACause) { ALines.Add(ADown ? u"down: " + ACause : String(u"up")); };
}

// States as "phase attempts last-error".
TLinkStateHandler StateLines(TToldLines& ALines) {
  return [&ALines](const TLinkState& AState) {
    ALines.Add(String(LinkPhaseName(AState.Phase)) + u" " + IntToString(AState.Attempts) + u" " + AState.LastError);
  };
}

// A register switched on after the service started: its refused
// initialisation is tried again, the waits doubling, until it is accepted.
TEST_F(TPPPServiceV2Test, ARefusedInitIsTriedAgainUntilThePortIsThere) {
  SetLinkPauses(RetryPauses(100, 400, 60000));
  TPortAway port;
  port.Away();
  FSim.Control("absent_while = " + port.Name());
  TToldLines outage;
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->SetOutageHandler(OutageLines(outage));
  worker->Start(Device());
  ASSERT_TRUE(WaitFor([&] { return CallsOf(FSim.Calls(), "varnok_api_init").size() >= 4; }));
  port.Back();
  ASSERT_TRUE(WaitFor([&] {
    const auto inits = CallsOf(FSim.Calls(), "varnok_api_init");
    return !inits.empty() && inits.back().Result != "null";
  }));
  worker->Stop();
  worker.reset();

  const auto calls = FSim.Calls();
  const auto inits = CallsOf(calls, "varnok_api_init");
  ASSERT_GE(inits.size(), 5u);
  // 100, 200, 400, then the cap.
  const long long waits[] = {100, 200, 400};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(inits[i].Note, "absent");
    EXPECT_GE(inits[i + 1].T - inits[i].T, waits[i] - 10) << i;
  }
  // One thread for every attempt: the library's view of threads is kept.
  for (const auto& init : inits) EXPECT_EQ(init.Tid, inits[0].Tid);
  const auto deinits = CallsOf(calls, "varnok_api_deinit");
  ASSERT_EQ(deinits.size(), 1u);
  EXPECT_EQ(deinits[0].Ctx, inits.back().Result);
  const auto texts = FLog.Texts();
  const int error = IndexOf(texts, u"varnok initialization error: ");
  ASSERT_GE(error, 0);
  EXPECT_EQ(texts[error + 1], platform::FromAnsi(Device().ToJsonString()));
  EXPECT_GE(IndexOf(texts, u"TPPPServiceV2 COM3: next try in 1 s"), 0);
  // Four refusals over more than 150 ms are one outage, told once, and its end once.
  EXPECT_EQ(
      outage.Told(),
      (std::vector<String>{u"down: библиотека не приняла настройки связи (касса выключена, нет COM-порта?)", u"up"}));
}

// A port that vanishes leaves a dead context: once its runs have returned
// only errors for the error window it is released, on the worker's thread and
// once, and a new context is made when the port is back.
TEST_F(TPPPServiceV2Test, ADeadContextIsReleasedOnceAndANewOneMade) {
  SetLinkPauses(RetryPauses(100, 200, 300));
  TPortAway port;
  FSim.Control("absent_while = " + port.Name() + "\ndead_code = -9");
  TToldLines outage;
  TToldLines states;
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->SetOutageHandler(OutageLines(outage));
  worker->SetStateHandler(StateLines(states));
  worker->Start(Device());
  port.Away();
  ASSERT_TRUE(WaitFor([&] { return !CallsOf(FSim.Calls(), "varnok_api_deinit").empty(); }));
  ASSERT_TRUE(WaitFor([&] { return CallsOf(FSim.Calls(), "varnok_api_init").size() >= 2; }));
  port.Back();
  ASSERT_TRUE(WaitFor([&] {
    const auto inits = CallsOf(FSim.Calls(), "varnok_api_init");
    return inits.size() >= 2 && inits.back().Result != "null";
  }));
  ASSERT_TRUE(WaitFor([&] {
    const auto seen = states.Told();
    return !seen.empty() && seen.back().compare(0, 8, u"running ") == 0;
  }));
  worker->Stop();
  worker.reset();

  const auto calls = FSim.Calls();
  const auto inits = CallsOf(calls, "varnok_api_init");
  const auto deinits = CallsOf(calls, "varnok_api_deinit");
  ASSERT_EQ(deinits.size(), 2u);
  EXPECT_EQ(deinits[0].Ctx, inits[0].Result);
  EXPECT_EQ(deinits[0].Note, "");  // after the dead context's last run
  EXPECT_EQ(deinits[0].Tid, inits[0].Tid);
  EXPECT_EQ(deinits[1].Ctx, inits.back().Result);
  EXPECT_NE(inits.back().Result, inits[0].Result);
  // No stop was ever asked of the dead context.
  for (const auto& stop : CallsOf(calls, "varnok_api_stop")) EXPECT_EQ(stop.Ctx, inits.back().Result);
  const auto texts = FLog.Texts();
  EXPECT_GE(IndexOf(texts, u"varnok run error -9"), 0);
  EXPECT_GE(IndexOf(texts,
                    u"TPPPServiceV2 COM3: the runs returned only errors for 1 s, the context is released "
                    u"and made again"),
            0);
  // The failing runs, the release and the refusals after it are one outage,
  // told once with the cause in force when it became due, and its end once.
  const auto told = outage.Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], u"down: библиотека возвращает ошибку -9");
  EXPECT_EQ(told[1], u"up");
  // The state follows: failing, waiting, refused tries, running on the last
  // attempt; a repeated error is not told at every run.
  const auto seen = states.Told();
  const size_t attempts = inits.size();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], u"starting 1 ");
  const auto failing = std::find(seen.begin(), seen.end(), u"failing 1 run error -9");
  ASSERT_NE(failing, seen.end());
  ASSERT_LT(failing + 2, seen.end());
  EXPECT_EQ(failing[1], u"waiting to retry 1 run error -9");
  EXPECT_EQ(failing[2], u"starting 2 run error -9");
  EXPECT_EQ(seen.back(), u"running " + IntToString(static_cast<long long>(attempts)) + u" initialization refused");
  EXPECT_LE(seen.size(), 3 * attempts + 2);
}

// A stop during the back-off returns at once, asks nothing of a null context
// but the harmless stop, and no initialisation follows it.
TEST_F(TPPPServiceV2Test, AStopDuringTheWaitBeforeARetryReturnsAtOnce) {
  SetLinkPauses(RetryPauses(60000, 60000, 60000));
  FSim.Control("init = refuse");
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());
  ASSERT_TRUE(WaitFor([&] { return IndexOf(FLog.Texts(), u"TPPPServiceV2 COM3: next try in 60 s") >= 0; }));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(worker->Stop());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  worker.reset();
  const auto calls = FSim.Calls();
  ASSERT_EQ(CallsOf(calls, "varnok_api_init").size(), 1u);
  EXPECT_TRUE(CallsOf(calls, "varnok_api_deinit").empty());
  for (const auto& stop : CallsOf(calls, "varnok_api_stop")) EXPECT_EQ(stop.Ctx, "null");
}

// Real 500 ms pause after a run error.
TEST_F(TPPPServiceV2Test, RunErrorIsLoggedAndRetriedAfterHalfASecond) {
  SetLinkPauses({100, 10, 50, 500});
  FSim.Control("run_code = -5\nrun_early = 2");
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());
  ASSERT_TRUE(WaitFor([&] { return CallsOf(FSim.Calls(), "varnok_api_run").size() >= 2; }));
  // The third run only begins after the second error's pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  worker.reset();

  // The second equal error is counted, written when the link ends.
  const auto texts = FLog.Texts();
  const int first = IndexOf(texts, u"varnok run error -5");
  ASSERT_GE(first, 0);
  EXPECT_EQ(IndexOf(texts, u"varnok run error -5", first + 1), -1);
  EXPECT_GT(IndexOf(texts, u"varnok run error -5 repeated 1 times"), first);
  const auto runs = CallsOf(FSim.Calls(), "varnok_api_run");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Result, "-5");
  EXPECT_EQ(runs[1].Result, "-5");
  EXPECT_GE(runs[1].T - runs[0].T, 490);
  EXPECT_EQ(runs[2].Note, "stopped");
}

TEST_F(TPPPServiceV2Test, SecondStartWithTheSameComNumberIsSilent) {
  ShortPauses();
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device(3, 7777));
  const size_t before = FLog.Texts().size();
  worker->Start(Device(3, 9999));
  EXPECT_EQ(FLog.Texts().size(), before);
  EXPECT_EQ(CallsOf(FSim.Calls(), "varnok_api_init").size(), 1u);
  worker.reset();
  EXPECT_EQ(CallsOf(FSim.Calls(), "varnok_api_deinit").size(), 1u);
}

TEST_F(TPPPServiceV2Test, StartWithAnotherComNumberStopsTheOldLinkAndStartsANewContext) {
  ShortPauses();
  auto worker = std::make_unique<TPPPServiceV2>();
  RunOffMainThread([&] {
    worker->Start(Device(3, 7777));
    worker->Start(Device(5, 7790));
  });
  auto texts = FLog.Texts();
  const int stopOld = IndexOf(texts, u"TPPPServiceV2 Stopping PPPService on COM3");
  const int release = IndexOf(texts, u"TPPPServiceV2 release service context", stopOld + 1);
  const int startNew = IndexOf(texts, u"TPPPServiceV2 Starting varnok on COM5", release + 1);
  ASSERT_GE(stopOld, 0);
  ASSERT_GT(release, stopOld);
  ASSERT_GT(startNew, release);
  const auto newLines = StartLines(5, 7790);
  EXPECT_EQ(std::vector<String>(texts.begin() + startNew, texts.begin() + startNew + 7), newLines);

  auto calls = FSim.Calls();
  const auto inits = CallsOf(calls, "varnok_api_init");
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_NE(inits[1].Result, inits[0].Result);
  EXPECT_NE(inits[1].Doc.find("\"path\":\"COM5\""), std::string::npos);
  const auto deinits = CallsOf(calls, "varnok_api_deinit");
  ASSERT_EQ(deinits.size(), 1u);
  EXPECT_EQ(deinits[0].Ctx, inits[0].Result);

  worker.reset();
  calls = FSim.Calls();
  EXPECT_EQ(calls.back().Entry, "varnok_api_deinit");
  EXPECT_EQ(calls.back().Ctx, inits[1].Result);
}

TEST_F(TPPPServiceV2Test, StopDuringASlowInitStillReleasesTheContext) {
  ShortPauses();
  FSim.Control("init_delay_ms = 600");
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());  // returns after 100 ms, init still under way
  worker->Stop();
  const auto calls = FSim.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Entry, "varnok_api_stop");
  EXPECT_EQ(calls[0].Ctx, "null");
  EXPECT_EQ(calls[1].Entry, "varnok_api_init");
  EXPECT_NE(calls[1].Result, "null");
  EXPECT_EQ(calls[2].Entry, "varnok_api_deinit");
  EXPECT_EQ(calls[2].Ctx, calls[1].Result);
  EXPECT_GE(IndexOf(FLog.Texts(), u"TPPPServiceV2 release service context"), 0);
  worker.reset();
  EXPECT_EQ(FSim.Calls().size(), 3u);
}

TEST_F(TPPPServiceV2Test, NeverStartedWorkerCallsNothing) {
  ShortPauses();
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Stop();
  worker.reset();
  EXPECT_TRUE(FLog.Texts().empty());
  EXPECT_TRUE(FSim.Calls().empty());
}

// After a stop the worker is started again: new thread, new context.
TEST_F(TPPPServiceV2Test, StartAfterStopRunsANewContext) {
  ShortPauses();
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());
  worker->Stop();
  worker->Start(Device());
  worker.reset();
  const auto calls = FSim.Calls();
  const auto inits = CallsOf(calls, "varnok_api_init");
  const auto deinits = CallsOf(calls, "varnok_api_deinit");
  ASSERT_EQ(inits.size(), 2u);
  ASSERT_EQ(deinits.size(), 2u);
  EXPECT_EQ(deinits[1].Ctx, inits[1].Result);
  EXPECT_NE(inits[0].Tid, inits[1].Tid);
}

// Many workers started and destroyed from the service thread while the main
// thread serves their end notifications.
TEST_F(TPPPServiceV2Test, SeveralWorkersStopInListOrder) {
  ShortPauses();
  std::vector<std::unique_ptr<TPPPServiceV2>> workers;
  RunOffMainThread([&] {
    for (int i = 0; i < 4; ++i) {
      workers.push_back(std::make_unique<TPPPServiceV2>());
      workers.back()->Start(Device(3 + i, 7000 + 10 * i));
    }
    workers.clear();
  });
  const auto calls = FSim.Calls();
  const auto inits = CallsOf(calls, "varnok_api_init");
  ASSERT_EQ(inits.size(), 4u);
  const auto deinits = CallsOf(calls, "varnok_api_deinit");
  ASSERT_EQ(deinits.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(deinits[i].Ctx, inits[i].Result);
    EXPECT_EQ(deinits[i].Note, "");
  }
}

// Workers whose library never returned: their threads still use them, so
// they live until the process ends (reachable, so no leak is reported).
void KeepUntilProcessEnd(std::unique_ptr<TPPPServiceV2> AWorker) {
  static auto* kept = new std::vector<std::unique_ptr<TPPPServiceV2>>();
  kept->push_back(std::move(AWorker));
}

struct THungLibraryCase {
  const char* Control;  // the simulator's control file
  const char* Entry;    // the call that never returns
};

// A library that never returns from its run (one that ignores its stop) or
// from its init: Stop gives the link up after the limit, raising the caller's
// progress meanwhile, says so in the log with the port, and does not release
// a context the library may still be inside.
TEST_F(TPPPServiceV2Test, StopAbandonsALinkWhoseLibraryDoesNotReturn) {
  const THungLibraryCase cases[] = {{"run = hang", "varnok_api_run"}, {"init = hang", "varnok_api_init"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control);
    SetLinkPauses({100, 10, 50, 50, 1000, 100});
    FSim.Control(c.Control);
    auto worker = std::make_unique<TPPPServiceV2>();
    worker->Start(Device());
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& call : FSim.Calls())
        if (call.Entry == c.Entry && call.Note == "hang") return true;
      return false;
    }));
    const size_t callsBefore = FSim.Calls().size();
    int progress = 0;
    bool stopped = true;
    const auto t0 = std::chrono::steady_clock::now();
    RunOffMainThread([&] { stopped = worker->Stop([&] { ++progress; }); });
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(worker->Abandoned());
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_GE(progress, 5);

    const auto lines = FLog.Lines();
    const auto texts = FLog.Texts();
    const int abandoned = IndexOf(texts, u"TPPPServiceV2 PPPService on COM3 did not stop within 1 s and is abandoned");
    ASSERT_GE(abandoned, 0);
    EXPECT_EQ(lines[abandoned].Level, "ERROR");
    EXPECT_EQ(texts[abandoned - 1], u"TPPPServiceV2 Stopping PPPService on COM3: the link thread did not end");
    EXPECT_EQ(IndexOf(texts, u"TPPPServiceV2 release service context"), -1);
    const auto calls = FSim.Calls();
    EXPECT_TRUE(CallsOf(calls, "varnok_api_deinit").empty());
    // Once abandoned, the worker calls the library no more.
    EXPECT_FALSE(worker->Stop());
    EXPECT_THROW(worker->Start(Device(4, 7790)), Exception);
    EXPECT_EQ(FSim.Calls().size(), calls.size());
    EXPECT_EQ(calls.size(), callsBefore + 1);  // the stop itself
    EXPECT_TRUE(TPPPServiceV2::AnyAbandoned());
    KeepUntilProcessEnd(std::move(worker));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// What a stop on a thread of its own hands back; shared with that thread, which
// a stop that never returns keeps.
struct TStopOutcome {
  std::atomic<bool> Done{false};
  std::atomic<bool> Result{true};
  std::atomic<int> Progress{0};
};

// Stops AWorker on a thread standing for the service thread, serving the main
// thread meanwhile; null when the stop did not return within AWaitMs.
std::shared_ptr<TStopOutcome> StopOffTheMainThread(TPPPServiceV2* AWorker, int AWaitMs) {
  auto outcome = std::make_shared<TStopOutcome>();
  std::thread([AWorker, outcome] {
    outcome->Result.store(AWorker->Stop([outcome] { ++outcome->Progress; }));
    outcome->Done.store(true);
    main_thread_queue::Wake();
  }).detach();
  if (!WaitFor([&] { return outcome->Done.load(); }, AWaitMs)) return nullptr;
  return outcome;
}

struct THungStopCase {
  const char* Control;  // the simulator's control file
  const char* Entry;    // the call of the stop that never returns
  bool RunReturned;     // whether the link's run came back before it
};

// A library that never returns from its stop (hung on a lock its run holds),
// or from the release of its context: the stop's one limit covers these calls
// too. The stop gives up within it, raising progress all along, and leaves
// the context to the library.
TEST_F(TPPPServiceV2Test, StopAbandonsALinkWhoseLibraryStopOrReleaseDoesNotReturn) {
  const THungStopCase cases[] = {{"stop = hang", "varnok_api_stop", false},
                                 {"deinit = hang", "varnok_api_deinit", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control);
    SetLinkPauses({100, 10, 50, 50, 1000, 100});
    FSim.Control(c.Control);
    auto worker = std::make_unique<TPPPServiceV2>();
    worker->Start(Device());
    const size_t linesBefore = FLog.Texts().size();
    const auto t0 = std::chrono::steady_clock::now();
    const auto outcome = StopOffTheMainThread(worker.get(), 10000);
    const auto took = std::chrono::steady_clock::now() - t0;
    if (!outcome) {
      KeepUntilProcessEnd(std::move(worker));  // its stop still runs
      FAIL() << "the stop did not return";
    }
    EXPECT_FALSE(outcome->Result.load());
    EXPECT_TRUE(worker->Abandoned());
    EXPECT_TRUE(TPPPServiceV2::AnyAbandoned());
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_GE(outcome->Progress.load(), 5);

    const auto lines = FLog.Lines();
    const auto texts = FLog.Texts();
    const String abandon = u"TPPPServiceV2 PPPService on COM3 did not stop within 1 s and is abandoned";
    // "Thread stopped" comes from the main thread whenever the body ends.
    std::vector<String> stopLines;
    int threadStopped = 0;
    for (size_t i = linesBefore; i < texts.size(); ++i) {
      if (texts[i] == u"TPPPServiceV2 Thread stopped")
        ++threadStopped;
      else
        stopLines.push_back(texts[i]);
    }
    std::vector<String> expected = {u"TPPPServiceV2 Stopping PPPService on COM3"};
    if (c.RunReturned) expected.push_back(u"TPPPServiceV2 release service context");
    // Which call held the stop.
    const std::string entry = c.Entry;
    expected.push_back(u"TPPPServiceV2 Stopping PPPService on COM3: " + String(entry.begin(), entry.end()) +
                       u" did not return");
    expected.push_back(abandon);
    EXPECT_EQ(stopLines, expected);
    EXPECT_EQ(threadStopped, c.RunReturned ? 1 : 0);
    const int abandonAt = IndexOf(texts, abandon);
    ASSERT_GE(abandonAt, 0);
    EXPECT_EQ(lines[abandonAt].Level, "ERROR");

    const auto calls = FSim.Calls();
    const auto hung = CallsOf(calls, c.Entry);
    ASSERT_EQ(hung.size(), 1u);
    EXPECT_EQ(hung[0].Note, "hang");
    EXPECT_EQ(hung[0].Ctx, CallsOf(calls, "varnok_api_init").back().Result);
    const auto runs = CallsOf(calls, "varnok_api_run");
    EXPECT_EQ(runs.size(), c.RunReturned ? 1u : 0u);
    // Once abandoned, the worker calls the library no more.
    EXPECT_FALSE(worker->Stop());
    EXPECT_THROW(worker->Start(Device(4, 7790)), Exception);
    EXPECT_EQ(FSim.Calls().size(), calls.size());
    KeepUntilProcessEnd(std::move(worker));
  }
}

// A link that does stop is not held to the limit: a stop that takes longer
// than one progress period reports its progress and returns true.
TEST_F(TPPPServiceV2Test, AStopWithinTheLimitReleasesTheContextAndReportsProgress) {
  SetLinkPauses({100, 10, 50, 50, 5000, 100});
  FSim.Control("init_delay_ms = 700");
  auto worker = std::make_unique<TPPPServiceV2>();
  worker->Start(Device());  // returns after 100 ms, init still under way
  int progress = 0;
  EXPECT_TRUE(worker->Stop([&] { ++progress; }));
  EXPECT_FALSE(worker->Abandoned());
  EXPECT_GE(progress, 3);
  const auto deinits = CallsOf(FSim.Calls(), "varnok_api_deinit");
  ASSERT_EQ(deinits.size(), 1u);
  EXPECT_EQ(deinits[0].Note, "");
}

// The system cannot create the worker's thread: Start raises, and the worker is
// left as one never started: no body, no library call, nothing to wait for.
TEST_F(TPPPServiceV2Test, ThreadThatCannotBeCreatedLeavesTheWorkerNotStarted) {
  ShortPauses();
  auto worker = std::make_unique<TPPPServiceV2>();
  RunOffMainThread([&] {
    {
      TThreadLaunchFaults faults({1});
      EXPECT_THROW(worker->Start(Device()), std::system_error);
      EXPECT_EQ(faults.Attempts(), 1);
    }
    worker->Stop();
  });
  auto texts = FLog.Texts();
  EXPECT_EQ(IndexOf(texts, u"TPPPServiceV2 Starting varnok on COM3"), static_cast<int>(texts.size()) - 7);
  EXPECT_EQ(IndexOf(texts, u"Thread started"), -1);
  EXPECT_EQ(IndexOf(texts, u"TPPPServiceV2 Stopping PPPService on COM3"), -1);
  EXPECT_TRUE(FSim.Calls().empty());

  // Once threads can be made again the same worker starts as usual.
  RunOffMainThread([&] {
    worker->Start(Device());
    worker.reset();
  });
  texts = FLog.Texts();
  EXPECT_GE(IndexOf(texts, u"Thread started"), 0);
  EXPECT_GE(IndexOf(texts, u"TPPPServiceV2 Stopping PPPService on COM3"), 0);
  const auto calls = FSim.Calls();
  EXPECT_EQ(CallsOf(calls, "varnok_api_init").size(), 1u);
  EXPECT_EQ(CallsOf(calls, "varnok_api_deinit").size(), 1u);
}

}  // namespace
