// The status command's read of the service's log (ReadLastStart on the file),
// on generated logs of 2 GiB written once into a temporary folder and removed
// after: the time of one read and the peak of heap memory it takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeapCount.h"
#include "LogBytes.h"
#include "LogTime.h"
#include "StartLog.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "settings/LinkStateRecord.h"

namespace {

const uint64_t kMiB = 1024 * 1024;

std::string Line(int AThread, const String& AText) {
  char head[64];
  std::snprintf(head, sizeof head, "[16.12.2026 08:00:00.000] [%.8d] [DEBUG] ", AThread);
  return platform::ToAnsi(AsciiToString(head) + AText + u"\r\n");
}

std::string StartBanner(int ARegisters) {
  const String rule(61, u'=');
  std::string out = Line(1, rule) + Line(1, u"  Запуск службы") + Line(1, rule) + Line(1, u"version 1.0.0.1");
  for (int com = 1; com <= ARegisters; ++com)
    out += Line(1, u"TPPPServiceV2 Starting varnok on COM" + IntToString(com)) + Line(100 + com, u"Thread started");
  return out;
}

// A log of Size bytes: a hole (the run before, which the read must not touch),
// the banner, then After bytes of run errors of eight registers.
class TLogFixture {
 public:
  TLogFixture(uint64_t ASize, uint64_t AAfter) {
    FPath = std::filesystem::temp_directory_path() /
            ("status_bench_" + std::to_string(ASize) + "_" + std::to_string(AAfter) + ".log");
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += Line(101 + i % 8, u"varnok run error -" + IntToString(i % 7 + 1));
    std::string tail = "\r\n" + StartBanner(8);
    std::ofstream(FPath, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(FPath, ASize - AAfter - tail.size());
    std::ofstream out(FPath, std::ios::binary | std::ios::app);
    out << tail;
    for (uint64_t written = 0; written < AAfter; written += lines.size()) out << lines;
  }
  ~TLogFixture() {
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
  }
  String Path() const { return FPath.u16string(); }

 private:
  std::filesystem::path FPath;
};

void ReadLog(benchmark::State& AState) {
  const uint64_t size = static_cast<uint64_t>(AState.range(0)) * kMiB;
  const uint64_t after = static_cast<uint64_t>(AState.range(1)) * kMiB;
  const TLogFixture fixture(size, after);
  long long peak = 0;
  size_t registers = 0;
  for (auto _ : AState) {
    heap::StartCounting();
    const std::unique_ptr<TLogBytes> log = OpenLogFile(fixture.Path());
    const TLastStart start = ReadLastStart(*log, nullptr);
    heap::StopCounting();
    peak = std::max(peak, heap::Peak());
    registers = start.Registers.size();
  }
  AState.counters["peak_heap_KiB"] = static_cast<double>(peak) / 1024;
  AState.counters["registers"] = static_cast<double>(registers);
  AState.counters["log_MiB"] = static_cast<double>(size / kMiB);
}

// The record's freshness as status judges it now (the UTC stamp against the
// UTC clock, and whether the service's process runs) against the way it did
// before (the local stamp against the local clock), in one run so that the
// ratio is of the same machine at the same moment.
void FreshnessCheck(benchmark::State& AState) {
  constexpr int kChecks = 20000;
  const String utcStamp = StateStampNow();
  const String localStamp = LogTimeStamp(platform::ReadLocalClock());
  const uint32_t pid = platform::CurrentProcessId();
  double beforeNs = 0, nowNs = 0, aliveNs = 0;
  int64_t sink = 0;
  for (auto _ : AState) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kChecks; ++i) {
      int64_t written = 0, now = 0;
      LogTimeMilliseconds(localStamp, written);
      LogTimeMilliseconds(LogTimeStamp(platform::ReadLocalClock()), now);
      sink += now - written;
    }
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kChecks; ++i) {
      int64_t written = 0;
      StateStampMilliseconds(utcStamp, written);
      sink += platform::UtcMilliseconds() - written;
    }
    auto t2 = std::chrono::steady_clock::now();
    // The new question beside the age: is the process the service manager names alive.
    for (int i = 0; i < kChecks; ++i) sink += platform::ProcessLiveness(pid) == platform::TProcessLiveness::Running;
    auto t3 = std::chrono::steady_clock::now();
    beforeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    nowNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    aliveNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  benchmark::DoNotOptimize(sink);
  const double per = static_cast<double>(AState.iterations()) * kChecks * 1000;
  AState.counters["age_before_us"] = beforeNs / per;
  AState.counters["age_now_us"] = nowNs / per;
  AState.counters["age_now_over_before"] = nowNs / beforeNs;
  AState.counters["process_alive_us"] = aliveNs / per;
}

}  // namespace

BENCHMARK(FreshnessCheck)->Iterations(5)->Unit(benchmark::kMillisecond);

// The banner near the end of 2 GiB; the banner followed by 256 MiB of lines.
BENCHMARK(ReadLog)->Args({2048, 0})->Args({2048, 256})->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
