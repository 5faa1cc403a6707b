// The simulated network library itself, called directly: what the worker tests
// rely on it to do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "link/LinkTestSupport.h"
#include "link/varnok_api_v2.h"

using namespace linktest;
using namespace std::chrono_literals;

namespace {

class TSimulator : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Sim.Loaded());
    Init = reinterpret_cast<Tvarnok_api_init>(Sim.Entry("varnok_api_init"));
    Deinit = reinterpret_cast<Tvarnok_api_deinit>(Sim.Entry("varnok_api_deinit"));
    Run = reinterpret_cast<Tvarnok_api_run>(Sim.Entry("varnok_api_run"));
    Stop = reinterpret_cast<Tvarnok_api_stop>(Sim.Entry("varnok_api_stop"));
    ASSERT_TRUE(Init && Deinit && Run && Stop);
  }
  const std::string Document = Device().ToJsonString();
  TSimLibrary Sim;
  Tvarnok_api_init Init = nullptr;
  Tvarnok_api_deinit Deinit = nullptr;
  Tvarnok_api_run Run = nullptr;
  Tvarnok_api_stop Stop = nullptr;
};

TEST_F(TSimulator, InitAcceptsOnlyAWellFormedLinkConfiguration) {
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
  for (const auto& c : cases) {
    void* context = Init(c.Document.c_str());
    EXPECT_EQ(context != nullptr, c.Accepted) << c.Document;
    if (context != nullptr) Deinit(context);
  }
  EXPECT_EQ(Init(nullptr), nullptr);
  const auto calls = Sim.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().Note.rfind("invalid-document:", 0), 0u);
}

TEST_F(TSimulator, RefusedAndSlowInit) {
  Sim.Control("init = refuse");
  EXPECT_EQ(Init(Document.c_str()), nullptr);
  EXPECT_EQ(Sim.Calls().back().Note, "refused");
  Sim.Control("init_delay_ms = 150");
  const auto t0 = std::chrono::steady_clock::now();
  void* context = Init(Document.c_str());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 150ms);
  ASSERT_NE(context, nullptr);
  Deinit(context);
}

TEST_F(TSimulator, RefusesOnlyTheNamedPath) {
  Sim.Control("refuse_path = COM4");
  const std::string refused = Device(4, 7778).ToJsonString();
  EXPECT_EQ(Init(refused.c_str()), nullptr);
  EXPECT_EQ(Sim.Calls().back().Note, "refused");
  void* context = Init(Document.c_str());
  EXPECT_NE(context, nullptr);
  if (context != nullptr) Deinit(context);
}

TEST_F(TSimulator, AStopBeforeTheRunIsRemembered) {
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  Stop(context);
  EXPECT_EQ(Run(context), 0);  // returns at once instead of blocking
  EXPECT_EQ(Run(context), 0);
  Deinit(context);
  EXPECT_EQ(Sim.Calls()[2].Note, "stopped");
}

TEST_F(TSimulator, AStopWithANullContextDoesNoHarm) {
  EXPECT_EQ(Stop(nullptr), 0);
  EXPECT_EQ(Sim.Calls().back().Ctx, "null");
}

TEST_F(TSimulator, AStopFromAnotherThreadEndsABlockingRun) {
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  std::atomic<int32_t> result{-100};
  std::thread link([&] { result = Run(context); });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(result, -100);  // still blocking
  Stop(context);
  link.join();
  EXPECT_EQ(result, 0);
  Deinit(context);
  const auto calls = Sim.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].Entry, "varnok_api_stop");
  EXPECT_EQ(calls[2].Entry, "varnok_api_run");
  EXPECT_NE(calls[1].Tid, calls[2].Tid);
  EXPECT_EQ(calls[3].Note, "");
}

TEST_F(TSimulator, EarlyReturnsAreBoundedThenTheRunBlocks) {
  Sim.Control("run_code = -7\nrun_early = 2");
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Run(context), -7);
  EXPECT_EQ(Run(context), -7);
  std::atomic<bool> returned{false};
  std::thread link([&] {
    Run(context);
    returned = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned);
  Stop(context);
  link.join();
  Deinit(context);
}

TEST_F(TSimulator, ReturnModeAnswersEveryRunAtOnce) {
  Sim.Control("run = return\nrun_code = 3");
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Run(context), 3);
  Deinit(context);
}

TEST_F(TSimulator, ReleasingAContextWhileItRunsIsRecordedAsAFault) {
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  std::thread link([&] { Run(context); });
  std::this_thread::sleep_for(100ms);
  Deinit(context);
  link.join();
  bool noted = false;
  for (const auto& c : Sim.Calls())
    if (c.Entry == "varnok_api_deinit") noted = c.Note == "run-active";
  EXPECT_TRUE(noted);
}

TEST_F(TSimulator, ARegisterSectionOverridesTheKeysAboveIt) {
  Sim.Control("run = return\nrun_code = 3\n[COM4]\nrun_code = 9\ninit = refuse\n[COM5]\nrun_code = 5\n");
  const std::string com4 = Device(4, 7778).ToJsonString();
  const std::string com5 = Device(5, 7779).ToJsonString();
  EXPECT_EQ(Init(com4.c_str()), nullptr);
  void* context3 = Init(Document.c_str());
  void* context5 = Init(com5.c_str());
  ASSERT_NE(context3, nullptr);
  ASSERT_NE(context5, nullptr);
  EXPECT_EQ(Run(context3), 3);
  EXPECT_EQ(Run(context5), 5);
  Deinit(context3);
  Deinit(context5);
}

// A run that ignores its stop, and an init that never answers: the threads
// are left behind on purpose, as a stuck library leaves them.
TEST_F(TSimulator, HangModesIgnoreTheStop) {
  Sim.Control("run = hang\nrun_early = 1\nrun_code = -2\n[COM4]\ninit = hang\n");
  void* context = Init(Document.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Run(context), -2);  // the early run still returns
  auto running = std::make_shared<std::atomic<bool>>(true);
  std::thread([this, context, running] {
    Run(context);
    running->store(false);
  }).detach();
  const std::string com4 = Device(4, 7778).ToJsonString();
  auto initing = std::make_shared<std::atomic<bool>>(true);
  std::thread([this, com4, initing] {
    Init(com4.c_str());
    initing->store(false);
  }).detach();
  std::this_thread::sleep_for(100ms);
  Stop(context);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(running->load());
  EXPECT_TRUE(initing->load());
  int hangs = 0;
  for (const auto& c : Sim.Calls()) hangs += c.Note == "hang";
  EXPECT_EQ(hangs, 2);
}

}  // namespace
