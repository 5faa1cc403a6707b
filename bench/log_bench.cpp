// GlobalLog().Debug lines per second, 1 and 2 threads, beside
//  (a) spdlog's basic_file_sink_mt flushing every line (flush_on(trace)), and
//  (b) one plain write() per line of the same bytes,
// each writing lines of the same length to its own file in a scratch folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "diagnostics/LogFile.h"

namespace {

namespace fs = std::filesystem;

// "TPPPServiceV2 " and a message: a typical line of the link worker.
const std::string kMessage = "TPPPServiceV2 varnok_api_run returned 0, link COM3 up, 7777 -> 192.168.137.2";

fs::path gDir;
std::shared_ptr<spdlog::logger> gSpd;
int gFd = -1;
std::string gPlainLine;

void OurLog(benchmark::State& state) {
  const String text = Utf8ToUtf16(kMessage);
  for (auto _ : state) GlobalLog().Debug(text);
  state.SetItemsProcessed(state.iterations());
}

void SpdlogFlushEveryLine(benchmark::State& state) {
  for (auto _ : state) gSpd->debug(kMessage);
  state.SetItemsProcessed(state.iterations());
}

void PlainWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(::write(gFd, gPlainLine.data(), gPlainLine.size()));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(OurLog)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(SpdlogFlushEveryLine)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(PlainWrite)->Threads(1)->Threads(2)->UseRealTime();

void SetUp() {
  gDir = fs::temp_directory_path() / ("tovrik_bench_" + std::to_string(::getpid()));
  fs::create_directories(gDir);

  GlobalLog().SetFileName((gDir / "ours.log").u16string());
  GlobalLog().SetEnabled(true);

  // The same line shape as ours: "[time stamp] [thread] [DEBUG] text" CR LF.
  gSpd = spdlog::basic_logger_mt("bench", (gDir / "spdlog.log").string());
  gSpd->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "[%d.%m.%Y %H:%M:%S.%e] [%8t] [DEBUG] %v", spdlog::pattern_time_type::local, "\r\n"));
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TearDown();
  return 0;
}
