// ReadFromFile against the floor: one read of the file and one pass over its
// bytes. Every read starts from a cold heap, as the one read of a starting
// service or tool does, and the peak of heap memory that one read takes is
// measured beside its time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"

// Heap bytes in use, counted by the operators below while Counting is set:
// what was taken less what was given back since counting began, and its peak.
namespace heap {

std::atomic<bool> Counting{false};
std::atomic<long long> InUse{0}, Peak{0};

void Taken(void* p) {
  if (p == nullptr || !Counting.load(std::memory_order_relaxed)) return;
  const long long now =
      InUse.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
  long long peak = Peak.load();
  while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
  }
}

void GivenBack(void* p) {
  if (p != nullptr && Counting.load(std::memory_order_relaxed))
    InUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

void* Allocate(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Taken(p);
  return p;
}

void Free(void* p) {
  GivenBack(p);
  std::free(p);
}

}  // namespace heap

void* operator new(size_t size) { return heap::Allocate(size); }
void* operator new[](size_t size) { return heap::Allocate(size); }
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { heap::Free(p); }
void operator delete(void* p, size_t) noexcept { heap::Free(p); }
void operator delete[](void* p, size_t) noexcept { heap::Free(p); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size == 0 ? 1 : size);
  heap::Taken(p);
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::Free(p); }

namespace {

// A settings file of Count registers, as a shop would have it, CR LF lines.
const std::string& SettingsFile(int Count) {
  static std::map<int, std::string> files;
  auto it = files.find(Count);
  if (it != files.end()) return it->second;
  const auto path = std::filesystem::temp_directory_path() / ("settings_bench_" + std::to_string(Count) + ".ini");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "; cash registers of the shop\r\n[settings]\r\nLog=1\r\nLogFile=tovrikservice.log\r\nAddFirewallRule=1\r\n\r\n";
  for (int i = 1; i <= Count; ++i) {
    const int a = (i >> 8) & 255, b = i & 255;
    out << "[COM" << i << "]\r\nTCPPort=" << 10000 + i << "\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\n"
        << "IP=10." << a << "." << b << ".1\r\nIPKKT=10." << a << "." << b << ".2\r\nDNS=8.8.8.8\r\n\r\n";
  }
  return files.emplace(Count, path.string()).first->second;
}

// Hands the heap's free pages back to the system, so that the next read
// touches fresh pages as the first read of a process does. Not timed.
void ColdHeap(benchmark::State& state) {
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

// The heap memory one read takes at its peak, above what was in use before,
// and what it leaves behind (its result, the registers), as multiples of the
// file's size.
struct TReadMemory {
  double Peak = 0, Left = 0;
};

TReadMemory MemoryOfRead(const std::string& path) {
  const String name = Utf8ToUtf16(path);
  TPPPServiceSettings settings;
  heap::InUse = 0;
  heap::Peak = 0;
  heap::Counting = true;
  settings.ReadFromFile(name);
  heap::Counting = false;
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  return {static_cast<double>(heap::Peak.load()) / size, static_cast<double>(heap::InUse.load()) / size};
}

void ReadFromFile(benchmark::State& state) {
  const std::string& file = SettingsFile(static_cast<int>(state.range(0)));
  const String path = Utf8ToUtf16(file);
  // Measured once, on the first read of this file: the benchmark calls this
  // function several times.
  static std::map<std::string, TReadMemory> memory;
  if (memory.count(file) == 0) memory[file] = MemoryOfRead(file);
  state.counters["peak/file"] = memory[file].Peak;
  state.counters["result/file"] = memory[file].Left;
  for (auto _ : state) {
    ColdHeap(state);
    TPPPServiceSettings settings;
    settings.ReadFromFile(path);
    if (settings.Devices().size() != static_cast<size_t>(state.range(0))) state.SkipWithError("registers lost");
    benchmark::DoNotOptimize(settings.Devices().data());
  }
}

void Floor(benchmark::State& state) {
  const String path = Utf8ToUtf16(SettingsFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    ColdHeap(state);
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
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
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

// The read's CPU time as a multiple of the floor's, measured on main before
// the read was rebuilt on one implementation of each rule (TIniReader,
// RegisterValues, TRegisterHolders): 9.7 at 4096 registers, the median of
// three runs of three repetitions (9.66, 9.75, 9.84) on the shared 2-core
// build machine. Taken against this run's own floor, the figure compares
// across machines.
const double kEarlierFloorMultiple4096 = 9.7;

void PrintRatios(const TKeepingReporter& reporter) {
  std::printf("\n%9s  %12s  %11s  %13s\n", "registers", "read / floor", "peak / file", "result / file");
  for (int count : {16, 256, 4096}) {
    const std::string arg = "/" + std::to_string(count);
    const auto read = reporter.CpuTime.find("ReadFromFile" + arg), floor = reporter.CpuTime.find("Floor" + arg);
    if (read == reporter.CpuTime.end() || floor == reporter.CpuTime.end()) continue;
    const auto memory = reporter.Memory.find("ReadFromFile" + arg);
    const TReadMemory m = memory == reporter.Memory.end() ? TReadMemory() : memory->second;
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
