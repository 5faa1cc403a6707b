// A reload of one register among 64 running links (real workers on the
// simulated network library): how long the control takes, and how many of
// the other 63 links see a library call (none should).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "service/ServiceFakes.h"
#include "service/SystemServiceHost.h"
#include "service/unttovrikservice.h"
#include "support/RegisterSection.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kRegisters = 64;
constexpr int kChangedCom = 10 + kRegisters / 2;

std::string Settings(const char* AChangedDns) {
  std::string text = "[settings]\nLog=0\nAddFirewallRule=0\n";
  for (int i = 0; i < kRegisters; ++i) {
    std::string section = testsupport::RegisterSection(10 + i, 7000 + 10 * i, 7001 + 10 * i, 7002 + 10 * i);
    if (10 + i == kChangedCom) section.replace(section.find("DNS=8.8.8.8"), 11, std::string("DNS=") + AChangedDns);
    text += section;
  }
  return text;
}

void ReloadOneOf64(benchmark::State& AState) {
  linktest::TSimLibrary sim;
  if (!sim.Loaded()) {
    AState.SkipWithError("varnok.dll (the simulator) is not beside the benchmark");
    return;
  }
  // Short start and stop pauses: the figures are about what a reload touches.
  SetLinkPauses({5, 5, 5, 500});
  const TScratchFolder scratch;
  const std::filesystem::path config(scratch.Path().u16string() + u"\\tovriksvc.ini");
  const auto write = [&](const char* ADns) {
    std::ofstream f(config, std::ios::binary | std::ios::trunc);
    f << Settings(ADns);
  };
  write("8.8.8.8");
  TFakeEventLog eventLog;
  TJournal journal;
  TFakeCommands commands{journal};
  TLinkWorkerFactory workers;
  TFakeFiles files;
  TMemoryRuleStore rules;
  TMemoryStateSink stateSink;
  files.Executable = scratch.Path().u16string() + u"\\tovriksvc.exe";
  Ttovrikservice module(eventLog, commands, workers, files, rules, stateSink);
  module.ServiceCreate();
  bool started = false;
  linktest::RunOffMainThread([&] {
    started = true;
    module.ServiceStart(started);
  });
  if (!started) {
    AState.SkipWithError("the module did not start");
    return;
  }
  // Each link's context, by the COM number its document names.
  std::set<std::string> otherContexts;
  for (const auto& c : sim.Calls())
    if (c.Entry == "varnok_api_init" &&
        c.Doc.find("\"path\":\"COM" + std::to_string(kChangedCom) + "\"") == std::string::npos)
      otherContexts.insert(c.Result);
  bool flip = false;
  double otherCalls = 0;
  double ms = 0;
  int reloads = 0;
  for (auto _ : AState) {
    const size_t before = sim.Calls().size();
    write(flip ? "8.8.8.8" : "1.1.1.1");
    flip = !flip;
    const auto t0 = std::chrono::steady_clock::now();
    linktest::RunOffMainThread([&] { module.ServiceParamChange(); });
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++reloads;
    const auto calls = sim.Calls();
    for (size_t i = before; i < calls.size(); ++i) otherCalls += otherContexts.count(calls[i].Ctx);
  }
  AState.counters["reload_ms"] = ms / reloads;
  AState.counters["other_links"] = static_cast<double>(otherContexts.size());
  // The share of the other links' library calls in a reload: 0 when only the changed link is touched.
  AState.counters["other_link_calls_per_reload"] = otherCalls / reloads;
  linktest::RunOffMainThread([&] {
    bool stopped = true;
    module.ServiceStop(stopped);
  });
  module.ServiceDestroy();
  SetLinkPauses(TLinkPauses());
}

BENCHMARK(ReloadOneOf64)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
