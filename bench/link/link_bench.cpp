// 64 link workers on the simulated network library: every link idle in a
// blocking run (resident memory per running link and CPU time per second), and
// every link failing (bytes of log per minute and per link).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "link/PPPService_v2.h"

namespace {

constexpr int kLinks = 64;

// Resident set size in bytes (Linux: the second field of /proc/self/statm, in pages).
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * 4096.0;
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void IdleLinks(benchmark::State& AState) {
  linktest::TSimLibrary sim;
  if (!sim.Loaded()) {
    AState.SkipWithError("varnok.dll (the simulator) is not beside the benchmark");
    return;
  }
  // The simulator's own look per blocking run is not the links' cost.
  sim.Control("trace = -\nwake_check_ms = 0");
  // Short start and stop pauses: the figures are about links that run, not about starting them.
  SetLinkPauses({5, 5, 5, 500});
  for (auto _ : AState) {
    // One worker first, so the library binding and the first thread are not counted per link.
    auto warmup = std::make_unique<TPPPServiceV2>();
    warmup->Start(linktest::Device(1, 6000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double before = ResidentBytes();
    std::vector<std::unique_ptr<TPPPServiceV2>> workers;
    for (int i = 0; i < kLinks; ++i) {
      workers.push_back(std::make_unique<TPPPServiceV2>());
      workers.back()->Start(linktest::Device(10 + i, 7000 + 10 * i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double after = ResidentBytes();

    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = CpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

    AState.counters["rss_KiB_per_link"] = (after - before) / 1024.0 / kLinks;
    AState.counters["idle_cpu_ms_per_s"] = cpu * 1000.0 / wall;
    AState.PauseTiming();
    workers.clear();
    warmup.reset();
    AState.ResumeTiming();
  }
  SetLinkPauses(TLinkPauses());
}

BENCHMARK(IdleLinks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Before the run errors were counted, a link whose every run failed wrote
// "varnok run error -5" twice a second: 66 bytes a line, 7,920 bytes a minute.
constexpr double kLogBytesPerMinuteBefore = 7920.0;

// Every run fails at once. The link's times are cut by ten (a run error's
// pause, the count's minute, the error window, the back-off), so a "minute"
// lasts 6 s and holds the lines a real minute would: the first error, the
// counts, the release, the next tries.
void FailingLinks(benchmark::State& AState) {
  linktest::TSimLibrary sim;
  if (!sim.Loaded()) {
    AState.SkipWithError("varnok.dll (the simulator) is not beside the benchmark");
    return;
  }
  sim.Control("trace = -\nrun = return\nrun_code = -5");
  TLinkPauses pauses{5, 5, 5, 50};
  pauses.ErrorCountMs = 6000;
  pauses.ErrorWindowMs = 6000;
  pauses.RetryFirstMs = 500;
  pauses.RetryMaxMs = 6000;
  pauses.HealthyMs = 30000;
  pauses.OutageReportMs = 3000;
  SetLinkPauses(pauses);
  constexpr int kMinutes = 3;
  for (auto _ : AState) {
    linktest::TLogCapture log;
    std::vector<std::unique_ptr<TPPPServiceV2>> workers;
    for (int i = 0; i < kLinks; ++i) {
      workers.push_back(std::make_unique<TPPPServiceV2>());
      workers.back()->Start(linktest::Device(10 + i, 7000 + 10 * i));
    }
    // The start's lines are not the failing links' steady cost.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint64_t before = log.Bytes();
    std::this_thread::sleep_for(std::chrono::seconds(6 * kMinutes));
    const double perMinute = static_cast<double>(log.Bytes() - before) / kMinutes / kLinks;
    AState.counters["log_B_per_min_per_link"] = perMinute;
    AState.counters["vs_before"] = perMinute / kLogBytesPerMinuteBefore;
    AState.PauseTiming();
    workers.clear();
    AState.ResumeTiming();
  }
  SetLinkPauses(TLinkPauses());
}

BENCHMARK(FailingLinks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
