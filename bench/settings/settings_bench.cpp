// ReadFromFile against two well-known INI readers on the same files, and the
// floor: one read of the file and one pass over its bytes.
#define SI_CONVERT_ICU
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <benchmark/benchmark.h>
#include <ini.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"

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

void ReadFromFile(benchmark::State& state) {
  const String path = Utf8ToUtf16(SettingsFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    TPPPServiceSettings settings;
    settings.ReadFromFile(path);
    if (settings.Devices().size() != static_cast<size_t>(state.range(0))) state.SkipWithError("registers lost");
    benchmark::DoNotOptimize(settings.Devices().data());
  }
}

int CountValue(void* user, const char*, const char*, const char*) {
  ++*static_cast<long*>(user);
  return 1;
}

void Inih(benchmark::State& state) {
  const std::string& path = SettingsFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    long values = 0;
    if (ini_parse(path.c_str(), CountValue, &values) != 0) state.SkipWithError("inih failed");
    benchmark::DoNotOptimize(values);
  }
}

void SimpleIniW(benchmark::State& state) {
  const std::string& path = SettingsFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CSimpleIniW ini;
    if (ini.LoadFile(path.c_str()) < 0) state.SkipWithError("SimpleIni failed");
    benchmark::DoNotOptimize(&ini);
  }
}

void Floor(benchmark::State& state) {
  const String path = Utf8ToUtf16(SettingsFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    benchmark::DoNotOptimize(lines);
  }
}

}  // namespace

BENCHMARK(ReadFromFile)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(Inih)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(SimpleIniW)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(Floor)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_MAIN();
