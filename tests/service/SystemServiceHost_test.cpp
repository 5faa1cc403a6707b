// The service module with real link workers against the simulated library.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>
#include <system_error>

#include "diagnostics/LogFile.h"
#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "platform/ThreadLaunchFaults.h"
#include "platform/exception.h"
#include "platform/main_thread_queue.h"
#include "service/ServiceFakes.h"
#include "service/SystemServiceHost.h"
#include "service/unttovrikservice.h"
#include "support/RegisterSection.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace linktest;
using testsupport::RegisterSection;

namespace {

// A worker whose thread the system cannot create fails the start like any
// other start error: one error entry, and the workers started before it run
// on until the module is destroyed, which stops them.
TEST(TServiceWithLinkWorkers, AWorkerThreadThatCannotBeCreatedFailsTheStart) {
  ASSERT_TRUE(main_thread_queue::IsMainThread());
  const TLinkPauses saved = GetLinkPauses();
  SetLinkPauses({100, 10, 50, 50});
  TSimLibrary sim;
  ASSERT_TRUE(sim.Loaded());
  const TScratchFolder scratch;
  const fs::path dir = scratch.Path();
  // The module splits paths at "\" as Windows does; the settings file is
  // written under exactly the name it will look for.
  const String executable = dir.u16string() + u"\\tovriksvc.exe";
  const fs::path config(dir.u16string() + u"\\tovriksvc.ini");
  {
    std::ofstream f(config, std::ios::binary | std::ios::trunc);
    f << "[settings]\nLog=0\nAddFirewallRule=0\n" << RegisterSection(3, 7001) << RegisterSection(4, 7002);
  }
  TFakeEventLog eventLog;
  TJournal journal;
  TFakeCommands commands{journal};
  TLinkWorkerFactory workers;
  TFakeFiles files;
  TMemoryRuleStore rules;
  TMemoryStateSink stateSink;
  files.Executable = executable;
  auto module = std::make_unique<Ttovrikservice>(eventLog, commands, workers, files, rules, stateSink);
  module->ServiceCreate();

  bool started = true;
  RunOffMainThread([&] {
    // The state writer's thread, the firewall keeper's, the first worker's, then the second worker's.
    TThreadLaunchFaults faults({4});
    module->ServiceStart(started);
  });
  EXPECT_FALSE(started);
  ASSERT_EQ(eventLog.Events.size(), 1u);
  const String reason =
      ExceptionMessage(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
  EXPECT_EQ(eventLog.Events[0].Message, u"Ошибка при запуске службы: " + reason);
  EXPECT_EQ(eventLog.Events[0].EventType, event_type::kError);
  EXPECT_EQ(eventLog.Events[0].EventID, 1u);
  EXPECT_EQ(module->WorkerCount(), 2u);
  auto calls = sim.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].Entry, "varnok_api_init");
  EXPECT_NE(calls[0].Doc.find("\"path\":\"COM3\""), std::string::npos);
  for (const auto& c : calls) EXPECT_NE(c.Entry, "varnok_api_stop");

  // Process end: the first worker's link is stopped and released; the second
  // never had one.
  module->ServiceDestroy();
  module.reset();
  calls = sim.Calls();
  int inits = 0, stops = 0, deinits = 0;
  for (const auto& c : calls) {
    inits += c.Entry == "varnok_api_init";
    stops += c.Entry == "varnok_api_stop";
    deinits += c.Entry == "varnok_api_deinit";
  }
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(deinits, 1);
  EXPECT_EQ(calls.back().Entry, "varnok_api_deinit");
  EXPECT_EQ(calls.back().Ctx, calls[0].Result);

  SetLinkPauses(saved);
  std::error_code ignored;
  fs::remove(config, ignored);
}

// The module with real link workers and recording fakes around it, its
// settings file in a scratch folder, and the link pauses shortened (a 1 s stop
// limit) until it goes.
class TModuleWithLinks {
 public:
  explicit TModuleWithLinks(const std::string& ASettings)
      : FSaved(GetLinkPauses()), FConfig(FScratch.Path().u16string() + u"\\tovriksvc.ini") {
    SetLinkPauses({100, 10, 50, 50, 1000, 100});
    std::ofstream(FConfig, std::ios::binary | std::ios::trunc) << ASettings;
    Files.Executable = FScratch.Path().u16string() + u"\\tovriksvc.exe";
    Module = std::make_unique<Ttovrikservice>(EventLog, Commands, Workers, Files, Rules, StateSink);
    Module->SetProgressHandler([this] { ++Progress; });
    Module->ServiceCreate();
  }
  ~TModuleWithLinks() {
    Module->ServiceDestroy();
    Module.reset();
    SetLinkPauses(FSaved);
    std::error_code ignored;
    std::filesystem::remove(FConfig, ignored);
  }
  // Starts and then stops the service off the main thread; Progress counts
  // the stop's checkpoints only.
  void StartAndStop() {
    RunOffMainThread([this] {
      Started = true;
      Module->ServiceStart(Started);
      Progress = 0;
      const auto t0 = std::chrono::steady_clock::now();
      Stopped = true;
      Module->ServiceStop(Stopped);
      StopTook = std::chrono::steady_clock::now() - t0;
    });
  }

 private:
  const TLinkPauses FSaved;
  const TScratchFolder FScratch;
  const fs::path FConfig;

 public:
  TFakeEventLog EventLog;
  TJournal Journal;
  TFakeCommands Commands{Journal};
  TLinkWorkerFactory Workers;
  TFakeFiles Files;
  TMemoryRuleStore Rules;
  TMemoryStateSink StateSink;
  std::unique_ptr<Ttovrikservice> Module;
  int Progress = 0;
  bool Started = false;
  bool Stopped = false;
  std::chrono::steady_clock::duration StopTook{};
};

// The module with real workers, the library hung in the run of the first of
// two registers: the stop ends within the (shortened) limit, the event log
// names COM3, the second link is stopped and released, the first context is
// not released, and every register's deletes are launched and awaited.
TEST(TServiceWithLinkWorkers, AStopEndsWhenTheLibraryHangsInARun) {
  ASSERT_TRUE(main_thread_queue::IsMainThread());
  TSimLibrary sim;
  ASSERT_TRUE(sim.Loaded());
  sim.Control("[COM3]\nrun = hang");
  TModuleWithLinks service("[settings]\nLog=0\n" + RegisterSection(3, 7001) + RegisterSection(4, 7002));
  service.Commands.RunsMs = 300;
  service.StartAndStop();
  EXPECT_TRUE(service.Started);
  EXPECT_TRUE(service.Stopped);
  EXPECT_LT(service.StopTook, std::chrono::milliseconds(1000 + 3000));
  EXPECT_GE(service.Progress, 5);
  const auto& events = service.EventLog.Events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Message, u"Связь с кассой на COM3 не остановилась за 1 с и оставлена");
  EXPECT_EQ(events[1].EventType, event_type::kError);
  std::vector<String> ended;
  {
    std::lock_guard<std::mutex> g(service.Journal.Lock);
    for (const String& line : service.Journal.Lines)
      if (line.rfind(u"ended delete-", 0) == 0) ended.push_back(line);
  }
  EXPECT_EQ(ended, (std::vector<String>{u"ended delete-IN 7001", u"ended delete-OUT 7001", u"ended delete-IN 7002",
                                        u"ended delete-OUT 7002"}));

  std::string com3, com4;
  for (const auto& c : sim.Calls())
    if (c.Entry == "varnok_api_init") (c.Doc.find("\"path\":\"COM3\"") != std::string::npos ? com3 : com4) = c.Result;
  ASSERT_FALSE(com3.empty());
  ASSERT_FALSE(com4.empty());
  int com4Released = 0;
  for (const auto& c : sim.Calls()) {
    if (c.Entry != "varnok_api_deinit") continue;
    EXPECT_NE(c.Ctx, com3);
    com4Released += c.Ctx == com4 && c.Note.empty();
  }
  EXPECT_EQ(com4Released, 1);
}

// Links hung in the one library share the stop's limit rather than take it
// in turn: 16 hung registers with a 1 s limit stop in about 1 s, not 16.
TEST(TServiceWithLinkWorkers, HungLinksShareOneStopLimit) {
  ASSERT_TRUE(main_thread_queue::IsMainThread());
  constexpr int kHung = 16;
  TSimLibrary sim;
  ASSERT_TRUE(sim.Loaded());
  std::string control;
  std::string settings = "[settings]\nLog=0\nAddFirewallRule=0\n";
  for (int com = 3; com < 3 + kHung; ++com) {
    control += "[COM" + std::to_string(com) + "]\nrun = hang\n";
    settings += RegisterSection(com, 6998 + com);
  }
  sim.Control(control);
  TModuleWithLinks service(settings);
  service.StartAndStop();
  EXPECT_TRUE(service.Started);
  EXPECT_TRUE(service.Stopped);
  // One limit and its polls (a loaded machine's share of it too), far from 16 limits in turn.
  EXPECT_LT(service.StopTook, std::chrono::milliseconds(5000));
  EXPECT_GE(service.Progress, 5);
  size_t givenUp = 0;
  for (const auto& e : service.EventLog.Events) givenUp += e.Message.find(u"не остановилась за 1 с") != String::npos;
  EXPECT_EQ(givenUp, static_cast<size_t>(kHung));
}

}  // namespace
