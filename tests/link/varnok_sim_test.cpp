// The simulated network library itself, called directly: what the worker tests
// rely on it to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "link/LinkTestSupport.h"
#include "link/varnok_api_v2.h"

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// Calls the four entry points through raw function pointers, with no worker in between. The
// fixture resolves them from FSim for each test, since gtest builds a new fixture every time. A
// test that needs special behaviour hands Control its text before the init it is meant to affect,
// then takes a context from FInit and passes it to FRun, FStop and FDeinit. Runs that are expected
// to block go to a second thread, so the test's own thread stays free to stop or release them. The
// outcome is read from return values and from the records in FSim.Calls().
class TSimulator : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSim.Loaded());
    FInit = reinterpret_cast<Tvarnok_api_init>(FSim.Entry("varnok_api_init"));
    FDeinit = reinterpret_cast<Tvarnok_api_deinit>(FSim.Entry("varnok_api_deinit"));
    FRun = reinterpret_cast<Tvarnok_api_run>(FSim.Entry("varnok_api_run"));
    FStop = reinterpret_cast<Tvarnok_api_stop>(FSim.Entry("varnok_api_stop"));
    // A fatal failure in SetUp makes gtest skip the test body, so no test calls through a null
    // pointer.
    ASSERT_TRUE(FInit && FDeinit && FRun && FStop);
  }
  const std::string FDocument = Device().ToJsonString();
  TSimLibrary FSim;
  Tvarnok_api_init FInit = nullptr;
  Tvarnok_api_deinit FDeinit = nullptr;
  Tvarnok_api_run FRun = nullptr;
  Tvarnok_api_stop FStop = nullptr;
};

TEST_F(TSimulator, InitAcceptsOnlyAWellFormedLinkConfiguration) {
  // The accepted base document; the rejected variants derived from it differ by one edit, so a
  // refusal points at that edit.
  const std::string good =
      R"({"handle_signals":false,"resender":{"host":"localhost","port":7777,"remote_port":7778,"socks_port":1080},)"
      R"("transport":{"type":"serial","path":"COM3"},"ppp":{"our_ip":"a","peer_ip":"b","peer_dns":"c"}})";
  struct {
    std::string Document;
    bool Accepted;
  } const cases[] = {
      {good, true},
      {" " + good + "\n", true},
      {good.substr(0, good.size() - 1), false},                                     // truncated
      {good + "x", false},                                                          // text after it
      {"[]", false},                                                                // not an object
      {"{\"handle_signals\":false}", false},                                        // members missing
      {std::string(good).replace(good.find("7777"), 4, "\"7777\""), false},         // port as a string
      {std::string(good).replace(good.find("false"), 5, "0"), false},               // not a boolean
      {std::string(good).replace(good.find("\"COM3\""), 6, "\"CO\\qM3\""), false},  // bad escape
      {std::string(good).replace(good.find("\"a\""), 3, "\"\xC0\x01\""), true},     // ANSI and control bytes
  };
  // The context is compared with null, not with a value, and an accepted one is released before
  // the next row.
  for (const auto& c : cases) {
    void* context = FInit(c.Document.c_str());
    EXPECT_EQ(context != nullptr, c.Accepted) << c.Document;
    if (context != nullptr) FDeinit(context);
  }
  EXPECT_EQ(FInit(nullptr), nullptr);
  const auto calls = FSim.Calls();
  // back() on an empty vector is undefined, hence the fatal check first. The rfind from position 0
  // is a prefix test: the text after the colon is left open.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().Note.rfind("invalid-document:", 0), 0u);
}

TEST_F(TSimulator, RefusedAndSlowInit) {
  FSim.Control("init = refuse");
  EXPECT_EQ(FInit(FDocument.c_str()), nullptr);
  EXPECT_EQ(FSim.Calls().back().Note, "refused");
  // This init succeeds although the text before it refused, so a new Control text replaces the
  // previous one instead of adding to it.
  FSim.Control("init_delay_ms = 150");
  const auto t0 = std::chrono::steady_clock::now();
  void* context = FInit(FDocument.c_str());
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 150ms);
  ASSERT_NE(context, nullptr);
  FDeinit(context);
}

TEST_F(TSimulator, RefusesOnlyTheNamedPath) {
  FSim.Control("refuse_path = COM4");
  const std::string refused = Device(4, 7778).ToJsonString();
  EXPECT_EQ(FInit(refused.c_str()), nullptr);
  EXPECT_EQ(FSim.Calls().back().Note, "refused");
  void* context = FInit(FDocument.c_str());
  EXPECT_NE(context, nullptr);
  if (context != nullptr) FDeinit(context);
}

TEST_F(TSimulator, AStopBeforeTheRunIsRemembered) {
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  FStop(context);
  EXPECT_EQ(FRun(context), 0);  // returns at once instead of blocking
  // The second run returns at once too: the first one did not use up the stop.
  EXPECT_EQ(FRun(context), 0);
  FDeinit(context);
  // Record 0 is the init, 1 the stop and 2 the first run.
  EXPECT_EQ(FSim.Calls()[2].Note, "stopped");
}

TEST_F(TSimulator, AStopWithANullContextDoesNoHarm) {
  EXPECT_EQ(FStop(nullptr), 0);
  EXPECT_EQ(FSim.Calls().back().Ctx, "null");
}

TEST_F(TSimulator, AStopFromAnotherThreadEndsABlockingRun) {
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  // The start value differs from the 0 a stopped run returns, so it shows that the run has not
  // come back yet.
  std::atomic<int32_t> result{-100};
  std::thread link([&] { result = FRun(context); });
  std::this_thread::sleep_for(100ms);
  // Not a fatal check: leaving here would destroy a joinable std::thread, which terminates the
  // process.
  EXPECT_EQ(result, -100);  // still blocking
  FStop(context);
  // Joining before the release matters: a context released during its run gets the note
  // "run-active", and the empty note checked below would fail.
  link.join();
  EXPECT_EQ(result, 0);
  FDeinit(context);
  const auto calls = FSim.Calls();
  ASSERT_EQ(calls.size(), 4u);
  // The stop stands before the run although the run was entered first: a blocking run gets its
  // record when it ends.
  EXPECT_EQ(calls[1].Entry, "varnok_api_stop");
  EXPECT_EQ(calls[2].Entry, "varnok_api_run");
  EXPECT_NE(calls[1].Tid, calls[2].Tid);
  EXPECT_EQ(calls[3].Note, "");
}

TEST_F(TSimulator, EarlyReturnsAreBoundedThenTheRunBlocks) {
  FSim.Control("run_code = -7\nrun_early = 2");
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(FRun(context), -7);
  EXPECT_EQ(FRun(context), -7);
  // The third run is past run_early = 2, so it blocks until the stop instead of returning -7.
  std::atomic<bool> returned{false};
  std::thread link([&] {
    FRun(context);
    returned = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned);
  FStop(context);
  link.join();
  FDeinit(context);
}

TEST_F(TSimulator, ReturnModeAnswersEveryRunAtOnce) {
  FSim.Control("run = return\nrun_code = 3");
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FRun(context), 3);
  FDeinit(context);
}

TEST_F(TSimulator, ReleasingAContextWhileItRunsIsRecordedAsAFault) {
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  std::thread link([&] { FRun(context); });
  std::this_thread::sleep_for(100ms);
  FDeinit(context);
  // No stop was sent, so this join relies on the release itself ending the blocked run.
  link.join();
  bool noted = false;
  for (const auto& c : FSim.Calls())
    if (c.Entry == "varnok_api_deinit") noted = c.Note == "run-active";
  EXPECT_TRUE(noted);
}

TEST_F(TSimulator, ARegisterSectionOverridesTheKeysAboveIt) {
  // Keys above the first section apply to every register: COM5 inherits run = return and changes
  // just the code to 5, while COM3 has no section and keeps 3. COM4 is refused at init, so its
  // run_code of 9 is not reached.
  FSim.Control("run = return\nrun_code = 3\n[COM4]\nrun_code = 9\ninit = refuse\n[COM5]\nrun_code = 5\n");
  const std::string com4 = Device(4, 7778).ToJsonString();
  const std::string com5 = Device(5, 7779).ToJsonString();
  EXPECT_EQ(FInit(com4.c_str()), nullptr);
  void* context3 = FInit(FDocument.c_str());
  void* context5 = FInit(com5.c_str());
  ASSERT_NE(context3, nullptr);
  ASSERT_NE(context5, nullptr);
  EXPECT_EQ(FRun(context3), 3);
  EXPECT_EQ(FRun(context5), 5);
  FDeinit(context3);
  FDeinit(context5);
}

// A run that ignores its stop, and an init that never answers: the threads
// are left behind on purpose, as a stuck library leaves them.
TEST_F(TSimulator, HangModesIgnoreTheStop) {
  FSim.Control("run = hang\nrun_early = 1\nrun_code = -2\n[COM4]\ninit = hang\n");
  void* context = FInit(FDocument.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(FRun(context), -2);  // the early run still returns
  // The flag is shared by value because the detached thread can outlive this test body; a captured
  // local would dangle.
  auto running = std::make_shared<std::atomic<bool>>(true);
  std::thread([this, context, running] {
    FRun(context);
    running->store(false);
  }).detach();
  const std::string com4 = Device(4, 7778).ToJsonString();
  auto initing = std::make_shared<std::atomic<bool>>(true);
  // The document is copied into the thread for the same reason: the c_str() pointer must stay
  // valid while the init hangs.
  std::thread([this, com4, initing] {
    FInit(com4.c_str());
    initing->store(false);
  }).detach();
  std::this_thread::sleep_for(100ms);
  FStop(context);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(running->load());
  EXPECT_TRUE(initing->load());
  // One hang is the second run on COM3, the other the init on COM4.
  int hangs = 0;
  for (const auto& c : FSim.Calls()) hangs += c.Note == "hang";
  EXPECT_EQ(hangs, 2);
}

// A stop that never returns and never takes effect, and a release that never
// returns and releases nothing; other contexts are not held up by either.
TEST_F(TSimulator, HungStopAndHungRelease) {
  FSim.Control("[COM3]\nstop = hang\n[COM4]\ndeinit = hang\n");
  void* com3 = FInit(FDocument.c_str());
  const std::string com4Document = Device(4, 7778).ToJsonString();
  void* com4 = FInit(com4Document.c_str());
  const std::string com5Document = Device(5, 7779).ToJsonString();
  void* com5 = FInit(com5Document.c_str());
  ASSERT_TRUE(com3 && com4 && com5);
  auto running = std::make_shared<std::atomic<bool>>(true);
  auto stopping = std::make_shared<std::atomic<bool>>(true);
  auto releasing = std::make_shared<std::atomic<bool>>(true);
  std::thread([this, com3, running] {
    FRun(com3);
    running->store(false);
  }).detach();
  std::thread([this, com3, stopping] {
    FStop(com3);
    stopping->store(false);
  }).detach();
  // COM4 is stopped before it runs, so its run returns 0 at once and no run is active when its
  // release hangs.
  EXPECT_EQ(FStop(com4), 0);
  EXPECT_EQ(FRun(com4), 0);
  std::thread([this, com4, releasing] {
    FDeinit(com4);
    releasing->store(false);
  }).detach();
  std::this_thread::sleep_for(200ms);
  // The hung calls hold up nothing else: COM5 stops and is released.
  EXPECT_EQ(FStop(com5), 0);
  EXPECT_EQ(FRun(com5), 0);
  EXPECT_EQ(FDeinit(com5), 0);
  // COM3's run still blocks because its hung stop had no effect on it.
  EXPECT_TRUE(running->load());
  EXPECT_TRUE(stopping->load());
  EXPECT_TRUE(releasing->load());
  // The inits ran one after another on this thread, so contexts[0] is COM3's and contexts[1]
  // COM4's, in the text form that Ctx uses.
  std::vector<std::string> contexts, hung;
  for (const auto& c : FSim.Calls()) {
    if (c.Entry == "varnok_api_init") contexts.push_back(c.Result);
    if (c.Note == "hang") hung.push_back(c.Entry + " " + c.Ctx);
  }
  ASSERT_EQ(contexts.size(), 3u);
  // The two hung calls come from different threads, so their order in the record can vary; sorting
  // puts the deinit before the stop.
  std::sort(hung.begin(), hung.end());
  EXPECT_EQ(hung, (std::vector<std::string>{"varnok_api_deinit " + contexts[1], "varnok_api_stop " + contexts[0]}));
}

}  // namespace
