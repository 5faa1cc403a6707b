// ReadFromFile against the floor: one read of the file and one pass over its
// bytes. Every read starts from a cold heap, as the one read of a starting
// service or tool does, and the peak of heap memory that one read takes is
// measured beside its time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HeapCount.h"
#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"

namespace {

// A settings file of ACount registers, as a shop would have it, CR LF lines.
const std::string& SettingsFile(int ACount) {
  static std::map<int, std::string> files;
  auto it = files.find(ACount);
  if (it != files.end()) return it->second;
  const auto path = std::filesystem::temp_directory_path() / ("settings_bench_" + std::to_string(ACount) + ".ini");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "; cash registers of the shop\r\n[settings]\r\nLog=1\r\nLogFile=tovrikservice.log\r\nAddFirewallRule=1\r\n\r\n";
  for (int i = 1; i <= ACount; ++i) {
    const int a = (i >> 8) & 255, b = i & 255;
    out << "[COM" << i << "]\r\nTCPPort=" << 10000 + i << "\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\n"
        << "IP=10." << a << "." << b << ".1\r\nIPKKT=10." << a << "." << b << ".2\r\nDNS=8.8.8.8\r\n\r\n";
  }
  return files.emplace(ACount, path.string()).first->second;
}

// Hands the heap's free pages back to the system, so that the next read
// touches fresh pages as the first read of a process does. Not timed.
void ColdHeap(benchmark::State& AState) {
  AState.PauseTiming();
  malloc_trim(0);
  AState.ResumeTiming();
}

// The heap memory one read takes at its peak, above what was in use before,
// and what it leaves behind (its result, the registers), as multiples of the
// file's size.
struct TReadMemory {
  double Peak = 0, Left = 0;
};

TReadMemory MemoryOfRead(const std::string& APath) {
  const String name = Utf8ToUtf16(APath);
  TPPPServiceSettings settings;
  heap::StartCounting();
  settings.ReadFromFile(name);
  heap::StopCounting();
  const auto size = static_cast<double>(std::filesystem::file_size(APath));
  return {static_cast<double>(heap::Peak()) / size, static_cast<double>(heap::InUse()) / size};
}

void ReadFromFile(benchmark::State& AState) {
  const std::string& file = SettingsFile(static_cast<int>(AState.range(0)));
  const String path = Utf8ToUtf16(file);
  // Measured once, on the first read of this file: the benchmark calls this
  // function several times.
  static std::map<std::string, TReadMemory> memory;
  if (memory.count(file) == 0) memory[file] = MemoryOfRead(file);
  AState.counters["peak/file"] = memory[file].Peak;
  AState.counters["result/file"] = memory[file].Left;
  for (auto _ : AState) {
    ColdHeap(AState);
    TPPPServiceSettings settings;
    settings.ReadFromFile(path);
    if (settings.Devices().size() != static_cast<size_t>(AState.range(0))) AState.SkipWithError("registers lost");
    benchmark::DoNotOptimize(settings.Devices().data());
  }
}

void Floor(benchmark::State& AState) {
  const String path = Utf8ToUtf16(SettingsFile(static_cast<int>(AState.range(0))));
  for (auto _ : AState) {
    ColdHeap(AState);
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    benchmark::DoNotOptimize(lines);
  }
}

// Shows the runs as usual and keeps, for each name, the CPU time of the run
// (or of the median of repeated runs) and the peak memory ratio.
class TKeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const Run& run : ARuns) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
      const std::string name = run.run_name.str();
      CpuTime[name] = run.GetAdjustedCPUTime();
      auto peak = run.counters.find("peak/file"), left = run.counters.find("result/file");
      if (peak != run.counters.end()) Memory[name] = {peak->second.value, left->second.value};
    }
  }
  std::map<std::string, double> CpuTime;
  std::map<std::string, TReadMemory> Memory;
};

// The read's CPU time as a multiple of the floor's, measured before the read
// was gathered into six units and came to run TPPPDevice::ReadFromSection for
// each register section: 12.1 at 4096 registers, the median of three runs of
// five repetitions (9.9, 12.1, 18.3) on the shared 2-core build machine under
// a load of 1 to 5. Taken against this run's own floor, the figure compares
// across machines.
const double kEarlierFloorMultiple4096 = 12.1;

void PrintRatios(const TKeepingReporter& AReporter) {
  std::printf("\n%9s  %12s  %11s  %13s\n", "registers", "read / floor", "peak / file", "result / file");
  for (int count : {16, 256, 4096}) {
    const std::string arg = "/" + std::to_string(count);
    const auto read = AReporter.CpuTime.find("ReadFromFile" + arg), floor = AReporter.CpuTime.find("Floor" + arg);
    if (read == AReporter.CpuTime.end() || floor == AReporter.CpuTime.end()) continue;
    const auto memory = AReporter.Memory.find("ReadFromFile" + arg);
    const TReadMemory m = memory == AReporter.Memory.end() ? TReadMemory() : memory->second;
    std::printf("%9d  %12.2f  %11.2f  %13.2f\n", count, read->second / floor->second, m.Peak, m.Left);
    if (count != 4096) continue;
    std::printf("\n4096 registers: peak / file %.2f (bound 8), time / earlier read %.2f (bound 1.5)\n", m.Peak,
                read->second / floor->second / kEarlierFloorMultiple4096);
  }
}

}  // namespace

BENCHMARK(ReadFromFile)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(Floor)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
