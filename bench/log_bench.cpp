// GlobalLog().Debug lines per second, 1 and 2 threads, beside
//  (a) spdlog's basic_file_sink_mt flushing every line (flush_on(trace)), and
//  (b) one plain write() per line of the same bytes,
// each writing lines of the same length to its own file in a scratch folder;
// the cost of a line dropped by a disabled log; and the time of one rotation
// with LogMaxFiles 5 and 2,000,000, among the same five numbered files. The
// ratios to the targets are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "diagnostics/LogFile.h"
#include "diagnostics/untLogger.h"

namespace {

namespace fs = std::filesystem;

// "TPPPServiceV2 " and a message: a typical line of the link worker.
const std::string kMessage = "TPPPServiceV2 varnok_api_run returned 0, link COM3 up, 7777 -> 192.168.137.2";

fs::path gDir;
std::shared_ptr<spdlog::logger> gSpd;
int gFd = -1;
std::string gPlainLine;

void OurLog(benchmark::State& AState) {
  const String text = Utf8ToUtf16(kMessage);
  for (auto _ : AState) GlobalLog().Debug(text);
  AState.SetItemsProcessed(AState.iterations());
}

void SpdlogFlushEveryLine(benchmark::State& AState) {
  for (auto _ : AState) gSpd->debug(kMessage);
  AState.SetItemsProcessed(AState.iterations());
}

void PlainWrite(benchmark::State& AState) {
  for (auto _ : AState) benchmark::DoNotOptimize(::write(gFd, gPlainLine.data(), gPlainLine.size()));
  AState.SetItemsProcessed(AState.iterations());
}

// The process log switched off for the measurement, as the service runs with
// Log=0; on again afterwards for the other benchmarks.
void OurLogDisabled(benchmark::State& AState) {
  const String text = Utf8ToUtf16(kMessage);
  GlobalLog().SetEnabled(false);
  for (auto _ : AState) GlobalLog().Debug(text);
  GlobalLog().SetEnabled(true);
  AState.SetItemsProcessed(AState.iterations());
}

void LoggerDisabled(benchmark::State& AState) {
  const TLogger logger(u"TPPPServiceV2");
  const String text = Utf8ToUtf16(kMessage.substr(kMessage.find(' ') + 1));
  GlobalLog().SetEnabled(false);
  for (auto _ : AState) logger.Debug(text);
  GlobalLog().SetEnabled(true);
  AState.SetItemsProcessed(AState.iterations());
}

// One rotation with AState.range(0) as the count of files kept. While the
// timer stands, a line brings the file to just under 1 MiB, and a sixth
// numbered file (left by the last rotation when the count is larger) is
// removed; the timed line takes the file past the limit and rotates it.
void Rotation(benchmark::State& AState) {
  const int32_t count = static_cast<int32_t>(AState.range(0));
  const fs::path dir = gDir / ("rotation_" + std::to_string(count));
  fs::create_directories(dir);
  const fs::path file = dir / "rot.log";
  for (int k = 1; k <= 5; ++k) std::ofstream(file.string() + "." + std::to_string(k) + ".log") << k << "\r\n";
  TLogFile log;
  log.SetFileName(file.u16string());
  log.SetMaxFileSize(1);
  log.SetMaxFileCount(count);
  log.SetEnabled(true);
  const String text = Utf8ToUtf16(kMessage);
  // Header, tag and CR LF around a line's text.
  const int64_t frame = static_cast<int64_t>(GetLineHeader().size()) + 8 + 2;
  log.Debug(text);
  for (auto _ : AState) {
    AState.PauseTiming();
    std::error_code ec;
    fs::remove(file.string() + ".6.log", ec);
    const int64_t room = 1048576 - static_cast<int64_t>(fs::file_size(file)) - frame;
    if (room > 0) log.Debug(String(static_cast<size_t>(room), u'x'));
    AState.ResumeTiming();
    log.Debug(text);
  }
  AState.SetItemsProcessed(AState.iterations());
}

BENCHMARK(OurLog)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(SpdlogFlushEveryLine)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(PlainWrite)->Threads(1)->Threads(2)->UseRealTime();
// CPU time: the work a dropped line costs the caller, whatever else runs.
BENCHMARK(OurLogDisabled);
BENCHMARK(LoggerDisabled);
// Real time: a rotation is mostly the system's work on the folder.
BENCHMARK(Rotation)->Arg(5)->Arg(2000000)->Iterations(30)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The console report, and per benchmark and thread count the lines per second
// for the ratios: the mean over repetitions, as Google Benchmark computes it
// when it reports aggregates, else the one run.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const Run& run : ARuns) {
      if (run.error_occurred) continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      const std::string& args = run.run_name.args;
      const TKey key{run.run_name.function_name + (args.empty() ? "" : "/" + args), run.threads};
      if (run.run_type == Run::RT_Iteration) {
        TMean& m = FIterations[key];
        m.Sum += rate->second.value;
        ++m.Count;
      } else if (run.aggregate_name == "mean") {
        FMeans[key] = rate->second.value;
      }
    }
  }

  // Lines per second; 0 when the benchmark did not run. AName carries the
  // argument when there is one: "Rotation/5".
  double PerSecond(const std::string& AName, int AThreads) const {
    const TKey key{AName, AThreads};
    const auto mean = FMeans.find(key);
    if (mean != FMeans.end()) return mean->second;
    const auto it = FIterations.find(key);
    return it == FIterations.end() || it->second.Count == 0 ? 0 : it->second.Sum / it->second.Count;
  }

 private:
  using TKey = std::pair<std::string, int>;
  struct TMean {
    double Sum = 0;
    int Count = 0;
  };
  std::map<TKey, TMean> FIterations;
  std::map<TKey, double> FMeans;
};

void PrintRatio(const char* AWhat, double AOurs, double AOther, double ATarget) {
  if (AOurs <= 0 || AOther <= 0) return;
  const double ratio = AOurs / AOther;
  std::printf("%-36s %5.2f  (target at least %.1f: %s)\n", AWhat, ratio, ATarget, ratio >= ATarget ? "met" : "MISSED");
}

void PrintNanoseconds(const char* AWhat, double APerSecond, double ATarget) {
  if (APerSecond <= 0) return;
  const double ns = 1e9 / APerSecond;
  std::printf("%-36s %5.2f ns  (target under %.0f ns: %s)\n", AWhat, ns, ATarget, ns < ATarget ? "met" : "MISSED");
}

void PrintRatios(const TRatioReporter& AReporter) {
  std::printf("\n");
  for (int threads : {1, 2}) {
    const std::string t = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    const double ours = AReporter.PerSecond("OurLog", threads);
    PrintRatio(("ours / plain write, " + t).c_str(), ours, AReporter.PerSecond("PlainWrite", threads), 0.7);
    PrintRatio(("ours / spdlog flush-each, " + t).c_str(), ours, AReporter.PerSecond("SpdlogFlushEveryLine", threads),
               1.0);
  }
  PrintNanoseconds("disabled GlobalLog().Debug", AReporter.PerSecond("OurLogDisabled", 1), 5);
  PrintNanoseconds("disabled TLogger.Debug", AReporter.PerSecond("LoggerDisabled", 1), 5);
  // The count of files kept must not cost time of its own.
  const double few = AReporter.PerSecond("Rotation/5", 1), many = AReporter.PerSecond("Rotation/2000000", 1);
  if (few > 0 && many > 0)
    std::printf("%-36s %.1f us with LogMaxFiles 5, %.1f us with 2000000: ratio %.2f\n", "one rotation", 1e6 / few,
                1e6 / many, few / many);
}

void SetUp() {
  gDir = fs::temp_directory_path() / ("tovrik_bench_" + std::to_string(::getpid()));
  fs::create_directories(gDir);

  GlobalLog().SetFileName((gDir / "ours.log").u16string());
  GlobalLog().SetEnabled(true);

  // The same line shape as ours: "[time stamp] [thread] [DEBUG] text" CR LF.
  gSpd = spdlog::basic_logger_mt("bench", (gDir / "spdlog.log").string());
  gSpd->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%d.%m.%Y %H:%M:%S.%e] [%8t] [DEBUG] %v",
                                                                  spdlog::pattern_time_type::local, "\r\n"));
  gSpd->set_level(spdlog::level::trace);
  gSpd->flush_on(spdlog::level::trace);

  gFd = ::open((gDir / "plain.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  gPlainLine = "[16.12.2026 03:50:00.123] [00012345] [DEBUG] " + kMessage + "\r\n";
}

void TearDown() {
  FreeGlobalLog();
  gSpd.reset();
  spdlog::drop_all();
  ::close(gFd);
  std::error_code ec;
  fs::remove_all(gDir, ec);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetUp();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  TearDown();
  return 0;
}
