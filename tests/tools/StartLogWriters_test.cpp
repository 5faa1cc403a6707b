// The log of a real start and stop, written by the service module and its link
// workers against the simulated network library, read back the way status
// reads it: a text that the writers and the reader spell differently shows
// here as a wrong outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "StartLog.h"
#include "StartLogOutcomes.h"
#include "diagnostics/LogFile.h"
#include "diagnostics/VersionInfo.h"
#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "link/varnok_api_v2.h"
#include "service/ServiceFakes.h"
#include "service/SystemServiceHost.h"
#include "service/unttovrikservice.h"
#include "support/RegisterSection.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace linktest;
using testsupport::RegisterSection;

namespace {

// The module in a folder of its own with the log on, its surroundings fakes
// but for the real link workers.
class TLoggedService {
 public:
  explicit TLoggedService(const std::string& ARegisters) : FDir(FFolder.Path()) {
    // The module splits paths at "\" as Windows does: both files are named
    // exactly as it will name them.
    FFiles.Executable = FDir.u16string() + u"\\tovriksvc.exe";
    std::ofstream(fs::path(FDir.u16string() + u"\\tovriksvc.ini"), std::ios::binary)
        << "[settings]\nLog=1\nAddFirewallRule=0\n"
        << ARegisters;
    FModule = std::make_unique<Ttovrikservice>(FEventLog, FCommands, FWorkers, FFiles, FRules, FStateSink);
    FModule->ServiceCreate();
  }
  ~TLoggedService() {
    FModule->ServiceDestroy();
    FModule.reset();
    FreeGlobalLog();
    std::error_code ignored;
    for (const char16_t* name : {u"\\tovriksvc.ini", u"\\tovrikservice.log"})
      fs::remove(fs::path(FDir.u16string() + name), ignored);
  }

  bool Start() {
    bool started = false;
    RunOffMainThread([&] { FModule->ServiceStart(started); });
    return started;
  }
  void Stop() {
    bool stopped = false;
    RunOffMainThread([&] { FModule->ServiceStop(stopped); });
    EXPECT_TRUE(stopped);
  }
  TLastStart Read() const {
    std::ifstream in(fs::path(FDir.u16string() + u"\\tovrikservice.log"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ReadLastStart(bytes.str());
  }
  // Reads until the outcomes are Expected: the links write on their own threads.
  TLastStart ReadUntil(const std::string& AExpected) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    TLastStart start = Read();
    while (Outcomes(start) != AExpected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      start = Read();
    }
    return start;
  }

 private:
  TScratchFolder FFolder;
  fs::path FDir;
  TFakeEventLog FEventLog;
  TJournal FJournal;
  TFakeCommands FCommands{FJournal};
  TLinkWorkerFactory FWorkers;
  TFakeFiles FFiles;
  TMemoryRuleStore FRules;
  TMemoryStateSink FStateSink;
  std::unique_ptr<Ttovrikservice> FModule;
};

#ifndef STATUS_LOG_WITHOUT_LIBRARY

// Three registers: one whose link runs, one whose initialisation the library
// refuses, one whose runs return errors; then the stop.
TEST(StartLogFromWriters, StartedRefusedRunErrorsAndStopped) {
  const TLinkPauses saved = GetLinkPauses();
  // The start's pause keeps each link thread's first line after its own
  // register's start lines, as in the product.
  SetLinkPauses({300, 10, 50, 20});
  TSimLibrary sim;
  ASSERT_TRUE(sim.Loaded());
  sim.Control("[COM4]\ninit = refuse\n[COM5]\nrun = return\nrun_code = -5\n");
  {
    TLoggedService service(RegisterSection(3, 7001) + RegisterSection(4, 7002) + RegisterSection(5, 7003));
    ASSERT_TRUE(service.Start());
    TLastStart start = service.ReadUntil("COM3=started COM4=refused COM5=run-errors");
    ASSERT_TRUE(start.Found);
    EXPECT_EQ(Outcomes(start), "COM3=started COM4=refused COM5=run-errors");
    EXPECT_EQ(start.Version, VersionToString(ReadExecutableVersion()));
    EXPECT_TRUE(start.LibraryErrors.empty());
    ASSERT_EQ(start.Registers.size(), 3u);
    EXPECT_NE(start.Registers[1].Document.find(u"\"path\":\"COM4\""), String::npos)
        << Utf16ToUtf8(start.Registers[1].Document);
    EXPECT_GT(start.Registers[2].RunErrors, 0);
    EXPECT_EQ(start.Registers[2].LastRunError.rfind(u"varnok run error -5 (", 0), 0u)
        << Utf16ToUtf8(start.Registers[2].LastRunError);
    EXPECT_FALSE(start.StopBanner);

    service.Stop();
    start = service.Read();
    EXPECT_EQ(Outcomes(start), "COM3=stopped COM4=refused COM5=stopped");
    EXPECT_TRUE(start.StopBanner);
  }
  SetLinkPauses(saved);
}

#else

// No network library beside the executable: the start fails, and the log's
// library errors are the start's.
TEST(StartLogFromWriters, LibraryNotLoaded) {
  ASSERT_FALSE(fs::exists(ExecutableFolder() / "varnok.dll"));
  TLoggedService service(RegisterSection(3, 7001));
  EXPECT_FALSE(service.Start());
  const TLastStart start = service.Read();
  ASSERT_TRUE(start.Found);
  ASSERT_EQ(start.LibraryErrors.size(), 2u);
  EXPECT_NE(start.LibraryErrors[0].find(GetNetworkLibraryPath()), String::npos) << Utf16ToUtf8(start.LibraryErrors[0]);
  EXPECT_EQ(Outcomes(start), "");
}

#endif

}  // namespace
