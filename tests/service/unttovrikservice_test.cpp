#include "service/unttovrikservice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "diagnostics/LogFile.h"
#include "diagnostics/VersionInfo.h"
#include "service/ServiceFakes.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A register section with ports and addresses derived from its TCP port.
std::string Register(int ACom, int APort) {
  const std::string p = std::to_string(APort);
  return "[COM" + std::to_string(ACom) + "]\nTCPPort=" + p + "\nTCPPortKKT=" + std::to_string(APort + 100) +
         "\nSocksPort=" + std::to_string(APort + 200) + "\nIP=10.1." + std::to_string(ACom) + ".1\nIPKKT=10.1." +
         std::to_string(ACom) + ".2\nDNS=8.8.8.8\n";
}

class TServiceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = FScratch.Path();
    // The module splits paths at "\" like Windows does; the folder below is
    // real on every platform, so the settings file can be written there.
    FFiles.Executable = FDir.u16string() + u"\\tovriksvc.exe";
    FModule = std::make_unique<Ttovrikservice>(FEventLog, FCommands, FWorkers, FFiles);
    FModule->SetProgressHandler([this] { FJournal.Add(u"progress"); });
  }
  void TearDown() override {
    FModule.reset();
    FreeGlobalLog();  // closes the log file before its folder goes
    // Outside Windows the "\" paths below name files beside Dir, not in it.
    std::error_code ec;
    fs::remove_all(fs::path(ConfigFile()), ec);
    fs::remove(fs::path(FDir.u16string() + u"\\tovrikservice.log"), ec);
  }
  String ConfigFile() const { return FDir.u16string() + u"\\tovriksvc.ini"; }
  void WriteSettings(const std::string& AText) {
    std::ofstream f(fs::path(ConfigFile()), std::ios::binary | std::ios::trunc);
    f << AText;
  }
  std::vector<String> Lines() {
    std::lock_guard<std::mutex> g(FJournal.Lock);
    return FJournal.Lines;
  }
  bool Start() {
    bool started = true;
    FModule->ServiceStart(started);
    return started;
  }
  bool Stop() {
    bool stopped = true;
    FModule->ServiceStop(stopped);
    return stopped;
  }

  TScratchFolder FScratch;
  fs::path FDir;
  TJournal FJournal;
  TFakeEventLog FEventLog;
  TFakeCommands FCommands{FJournal};
  TFakeWorkers FWorkers{FJournal};
  TFakeFiles FFiles;
  std::unique_ptr<Ttovrikservice> FModule;
};

const std::string kThreeRegisters = "[settings]\nLog=0\n" + Register(3, 7001) + Register(4, 7002) + Register(5, 7003);

TEST_F(TServiceModuleTest, ConfigFileLiesBesideTheExecutable) { EXPECT_EQ(FModule->GetConfigFileName(), ConfigFile()); }

TEST_F(TServiceModuleTest, StartAndStopRunRulesAndWorkersInOrder) {
  WriteSettings(kThreeRegisters);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  EXPECT_EQ(Lines(), (std::vector<String>{u"progress", u"add-IN 7001", u"add-OUT 7001", u"start 7001", u"progress",
                                          u"add-IN 7002", u"add-OUT 7002", u"start 7002", u"progress", u"add-IN 7003",
                                          u"add-OUT 7003", u"start 7003"}));
  EXPECT_EQ(FModule->WorkerCount(), 3u);
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].Message, u"Служба запущена");
  EXPECT_EQ(FEventLog.Events[0].EventType, event_type::kInformation);
  EXPECT_EQ(FEventLog.Events[0].Category, 0);
  EXPECT_EQ(FEventLog.Events[0].EventID, 1u);

  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Lines(),
            (std::vector<String>{u"destroy 7001", u"progress", u"destroy 7002", u"progress", u"destroy 7003",
                                 u"progress", u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002",
                                 u"delete-OUT 7002", u"delete-IN 7003", u"delete-OUT 7003",
                                 // The stop ends once its deletes have.
                                 u"ended delete-IN 7001", u"ended delete-OUT 7001", u"ended delete-IN 7002",
                                 u"ended delete-OUT 7002", u"ended delete-IN 7003", u"ended delete-OUT 7003"}));
  EXPECT_EQ(FModule->WorkerCount(), 0u);
  EXPECT_EQ(FEventLog.Events.size(), 1u);
}

TEST_F(TServiceModuleTest, FirewallCommandsAreTheNetshParameterStrings) {
  WriteSettings("[settings]\n" + Register(3, 7777));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Stop());
  EXPECT_EQ(FCommands.Parameters,
            (std::vector<String>{
                // Each add deletes a rule of its name left by a run that ended without its stop.
                u"/C netsh advfirewall firewall delete rule name=tovrikservice_7777_IN & "
                u"netsh advfirewall firewall add rule name=tovrikservice_7777_IN protocol=TCP localport=7777 "
                u"action=allow dir=IN",
                u"/C netsh advfirewall firewall delete rule name=tovrikservice_7777_OUT & "
                u"netsh advfirewall firewall add rule name=tovrikservice_7777_OUT protocol=TCP localport=7777 "
                u"action=allow dir=OUT",
                u"/C netsh advfirewall firewall delete rule name=tovrikservice_7777_IN",
                u"/C netsh advfirewall firewall delete rule name=tovrikservice_7777_OUT"}));
}

TEST_F(TServiceModuleTest, NoFirewallRuleSettingStartsNoCommand) {
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(3, 7001) + Register(4, 7002));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Stop());
  EXPECT_TRUE(FCommands.Parameters.empty());
  EXPECT_EQ(Lines(), (std::vector<String>{u"progress", u"start 7001", u"progress", u"start 7002", u"destroy 7001",
                                          u"progress", u"destroy 7002", u"progress"}));
}

TEST_F(TServiceModuleTest, StopUsesTheRegistersOfTheLastStart) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(4, 7009));
  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Lines(), (std::vector<String>{u"destroy 7001", u"progress", u"delete-IN 7001", u"delete-OUT 7001",
                                          u"ended delete-IN 7001", u"ended delete-OUT 7001"}));
}

TEST_F(TServiceModuleTest, EmptyRegisterListStillStarts) {
  WriteSettings("[settings]\nLog=0\n");
  FModule->ServiceCreate();
  EXPECT_TRUE(Start());
  EXPECT_TRUE(Lines().empty());
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].Message, u"Служба запущена");
}

TEST_F(TServiceModuleTest, MissingSettingsFileIsNoError) {
  FModule->ServiceCreate();
  EXPECT_TRUE(Start());
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].Message, u"Служба запущена");
}

TEST_F(TServiceModuleTest, FailingWorkerLeavesEarlierLinksAndAllRulesInPlace) {
  WriteSettings(kThreeRegisters);
  FWorkers.Failing = {7002};
  FModule->ServiceCreate();
  EXPECT_FALSE(Start());
  EXPECT_EQ(Lines(), (std::vector<String>{u"progress", u"add-IN 7001", u"add-OUT 7001", u"start 7001", u"progress",
                                          u"add-IN 7002", u"add-OUT 7002", u"start 7002"}));
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  EXPECT_EQ(FEventLog.Events[0].Message, u"Ошибка при запуске службы: varnok api not loaded");
  EXPECT_EQ(FEventLog.Events[0].EventType, event_type::kError);
  EXPECT_EQ(FEventLog.Events[0].EventID, 1u);
  // The failed worker stays in the list; everything goes only at process end.
  EXPECT_EQ(FModule->WorkerCount(), 2u);
  FJournal.Lines.clear();
  FModule->ServiceDestroy();
  EXPECT_EQ(Lines(), (std::vector<String>{u"destroy 7001", u"destroy 7002"}));
}

// A register whose library does not return from its run: its worker is
// reported in the event log with its port and left alive; the other workers
// stop, and every register's deletes are launched and awaited.
TEST_F(TServiceModuleTest, AWorkerThatDoesNotStopIsAbandonedAndTheStopGoesOn) {
  WriteSettings(kThreeRegisters);
  FWorkers.Hung = {7001};
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Lines(),
            (std::vector<String>{u"abandoned 7001", u"progress", u"destroy 7002", u"progress", u"destroy 7003",
                                 u"progress", u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002",
                                 u"delete-OUT 7002", u"delete-IN 7003", u"delete-OUT 7003", u"ended delete-IN 7001",
                                 u"ended delete-OUT 7001", u"ended delete-IN 7002", u"ended delete-OUT 7002",
                                 u"ended delete-IN 7003", u"ended delete-OUT 7003"}));
  EXPECT_EQ(FModule->WorkerCount(), 0u);
  ASSERT_EQ(FEventLog.Events.size(), 2u);
  EXPECT_EQ(FEventLog.Events[1].Message, u"Связь с кассой на COM3 не остановилась за 30 с и оставлена");
  EXPECT_EQ(FEventLog.Events[1].EventType, event_type::kError);
  EXPECT_EQ(FEventLog.Events[1].Category, 0);
  EXPECT_EQ(FEventLog.Events[1].EventID, 1u);
  // Its thread may still use it: not even the module's end destroys it.
  FModule->ServiceDestroy();
  FModule.reset();
  for (const String& line : Lines()) EXPECT_NE(line, u"destroy 7001");
}

// At process end (a shutdown skips the stop) the workers are stopped by the
// module's end: one that does not stop is reported and left, the rest go.
TEST_F(TServiceModuleTest, AWorkerThatDoesNotStopAtTheModulesEndIsLeftAlive) {
  WriteSettings(kThreeRegisters);
  FWorkers.Hung = {7002};
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  FModule->ServiceDestroy();
  EXPECT_EQ(Lines(), (std::vector<String>{u"destroy 7001", u"abandoned 7002", u"destroy 7003"}));
  ASSERT_EQ(FEventLog.Events.size(), 2u);
  EXPECT_EQ(FEventLog.Events[1].Message, u"Связь с кассой на COM4 не остановилась за 30 с и оставлена");
  EXPECT_EQ(FEventLog.Events[1].EventType, event_type::kError);
}

struct TFirewallWaitCase {
  const char* Name;
  int32_t RunsMs;    // how long each delete runs
  bool NeverEnd;     // deletes that never end
  int32_t LimitMs;   // the stop's limit for them in all
  int MinMs, MaxMs;  // how long the stop takes (the lower bound allows for a coarse clock)
  int Ended;         // deletes the stop saw end
};

// The stop reports stopped only once its deletes have ended, or once its
// limit for them has passed, raising its checkpoint while it waits.
TEST_F(TServiceModuleTest, StopWaitsForItsFirewallDeletesWithinALimit) {
  const TFirewallWaitCase cases[] = {
      {"slow deletes", 1500, false, 15000, 1400, 4000, 4},
      {"deletes that never end", 0, true, 1200, 1100, 3500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002));
    FCommands.RunsMs = c.RunsMs;
    FCommands.NeverEnd = c.NeverEnd;
    FModule->SetFirewallWaitLimit(c.LimitMs);
    FModule->ServiceCreate();
    ASSERT_TRUE(Start());
    FJournal.Lines.clear();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Stop());
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(c.MinMs));
    EXPECT_LT(took, std::chrono::milliseconds(c.MaxMs));
    const auto lines = Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const String& l) { return l.rfind(u"ended ", 0) == 0; }),
              c.Ended);
    // Two between the workers, and at least one more while the deletes ran.
    EXPECT_GE(std::count(lines.begin(), lines.end(), String(u"progress")), 3);
    FModule->ServiceDestroy();
  }
}

TEST_F(TServiceModuleTest, UnreadableSettingsFileFailsTheStart) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_EQ(FModule->Params()->Devices().size(), 1u);
  // A folder in place of the file: it exists but cannot be read.
  fs::remove(fs::path(ConfigFile()));
  fs::create_directory(fs::path(ConfigFile()));
  EXPECT_FALSE(Start());
  EXPECT_TRUE(Lines().empty());
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  const String prefix = u"Ошибка при запуске службы: ";
  EXPECT_EQ(FEventLog.Events[0].Message.substr(0, prefix.size()), prefix);
  EXPECT_GT(FEventLog.Events[0].Message.size(), prefix.size());
  EXPECT_EQ(FEventLog.Events[0].EventType, event_type::kError);
}

TEST_F(TServiceModuleTest, UnreadableSettingsFileAtCreateIsIgnored) {
  fs::create_directory(fs::path(ConfigFile()));
  FModule->ServiceCreate();
  ASSERT_NE(FModule->Params(), nullptr);
  EXPECT_TRUE(FModule->Params()->Devices().empty());
  EXPECT_TRUE(FEventLog.Events.empty());
}

struct TLogFileCase {
  const char* Line;             // the LogFile line, or "" for none
  const char16_t* Value;        // LogFile as given (nullptr: beside the executable)
  const char16_t* Folder;       // expected folder created, nullptr for none
  const char16_t* InExeFolder;  // expected name below the executable's folder
};

TEST_F(TServiceModuleTest, LogFileFolderRules) {
  const TLogFileCase cases[] = {
      {"", nullptr, nullptr, u"tovrikservice.log"},
      {"LogFile=svc.log\n", nullptr, nullptr, u"svc.log"},
      {"LogFile=C:\\logs\\a\\b\\svc.log\n", u"C:\\logs\\a\\b\\svc.log", u"C:\\logs\\a\\b", nullptr},
      {"LogFile=logs\\sub\\svc.log\n", u"logs\\sub\\svc.log", u"logs\\sub", nullptr},
      {"LogFile=C:\\svc.log\n", u"C:\\svc.log", u"C:\\", nullptr},
      {"LogFile=\\\\server\\share\\svc.log\n", u"\\\\server\\share\\svc.log", u"\\\\server\\share", nullptr},
      {"LogFile=\n", nullptr, nullptr, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteSettings(std::string("[settings]\nLog=0\n") + c.Line);
    FFiles.CreatedFolders.clear();
    FModule->ServiceCreate();
    const String expected = c.Value ? String(c.Value) : FDir.u16string() + u"\\" + c.InExeFolder;
    EXPECT_EQ(GlobalLog().FileName(), expected);
    if (c.Folder)
      EXPECT_EQ(FFiles.CreatedFolders, std::vector<String>{c.Folder});
    else
      EXPECT_TRUE(FFiles.CreatedFolders.empty());
    EXPECT_FALSE(GlobalLog().Enabled());
    FModule->ServiceDestroy();
  }
}

// The log is bounded unless the settings say otherwise: a register whose
// library keeps failing must not fill the disk.
TEST_F(TServiceModuleTest, LogLimitsComeFromTheSettings) {
  struct TCase {
    const char* Lines;
    int32_t Size, Files;
  };
  const TCase cases[] = {
      {"", 10, 5}, {"LogMaxSizeMB=2\nLogMaxFiles=3\n", 2, 3}, {"LogMaxSizeMB=0\nLogMaxFiles=-1\n", 0, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    WriteSettings(std::string("[settings]\nLog=0\n") + c.Lines);
    FModule->ServiceCreate();
    EXPECT_EQ(GlobalLog().MaxFileSize(), c.Size);
    EXPECT_EQ(GlobalLog().MaxFileCount(), c.Files);
    FModule->ServiceDestroy();
    FreeGlobalLog();
  }
}

TEST_F(TServiceModuleTest, LogShowsCreateBannerAndVersion) {
  WriteSettings("[settings]\nLog=1\n");
  FModule->ServiceCreate();
  EXPECT_TRUE(GlobalLog().Enabled());
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
  FreeGlobalLog();
  std::ifstream f(fs::path(FDir.u16string() + u"\\tovrikservice.log"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string banner(61, '=');
  const std::string version = "version " + Utf16ToUtf8(VersionToString(ReadExecutableVersion()));
  for (const std::string& s : {std::string("Service Create"), banner, version, std::string("Service Destroy")})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_LT(text.find("Service Create"), text.find(version));
  EXPECT_LT(text.find(version), text.find("Service Destroy"));
}

}  // namespace
