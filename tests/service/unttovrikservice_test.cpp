#include "service/unttovrikservice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "diagnostics/LogFile.h"
#include "diagnostics/VersionInfo.h"
#include "identity/ServiceIdentity.h"
#include "link/LinkPauses.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "service/FirewallRuleRecord.h"
#include "service/ServiceFakes.h"
#include "support/RegisterSection.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Outside Windows the registry lives in the process's memory; each test
// starts without the service's key and without the package's.
void ClearRegistry() {
  platform::TLocalMachineRegistry reg;
  reg.DeleteKeyTree(u"SYSTEM\\CurrentControlSet\\Services\\tovrikservice");
  reg.DeleteKeyTree(u"SOFTWARE\\Velmora");
}

// A register section with ports and addresses derived from its TCP port.
std::string Register(int ACom, int APort) {
  return testsupport::RegisterSection(ACom, APort, APort + 100, APort + 200);
}

class TServiceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRegistry();
    FDir = FScratch.Path();
    // The module splits paths at "\" like Windows does; the folder below is
    // real on every platform, so the settings file can be written there.
    FFiles.Executable = FDir.u16string() + u"\\tovriksvc.exe";
    FModule = std::make_unique<Ttovrikservice>(FEventLog, FCommands, FWorkers, FFiles, FRuleStore, FStateSink);
    FModule->SetProgressHandler([this] { FJournal.Add(u"progress"); });
  }
  void TearDown() override {
    FModule.reset();
    FreeGlobalLog();  // closes the log file before its folder goes
    // Outside Windows the "\" paths below name files beside Dir, not in it.
    std::error_code ec;
    fs::remove_all(fs::path(ConfigFile()), ec);
    fs::remove(fs::path(FDir.u16string() + u"\\tovrikservice.log"), ec);
    ClearRegistry();
  }
  String ConfigFile() const { return FDir.u16string() + u"\\tovriksvc.ini"; }
  // The log beside the executable, as the module names it by default.
  std::string LogText() const {
    std::ifstream f(fs::path(FDir.u16string() + u"\\tovrikservice.log"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  void WriteSettings(const std::string& AText) {
    std::ofstream f(fs::path(ConfigFile()), std::ios::binary | std::ios::trunc);
    f << AText;
  }
  std::vector<String> Remembered() { return TFirewallRuleRecord(FRuleStore).Rules(); }
  std::vector<String> Lines() {
    std::lock_guard<std::mutex> g(FJournal.Lock);
    return FJournal.Lines;
  }
  // The journal without the checkpoints, which a stop raises as its waits take.
  std::vector<String> Commands() {
    std::vector<String> lines = Lines();
    lines.erase(std::remove(lines.begin(), lines.end(), String(u"progress")), lines.end());
    return lines;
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
  TMemoryRuleStore FRuleStore;
  TMemoryStateSink FStateSink;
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
  EXPECT_EQ(Commands(),
            (std::vector<String>{u"destroy 7001", u"destroy 7002",
                                 u"destroy 7003",  // No delete before the start's adds have ended.
                                 u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002",
                                 u"delete-IN 7003", u"delete-OUT 7003",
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
  EXPECT_EQ(FCommands.Parameters(),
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
  EXPECT_TRUE(FCommands.Parameters().empty());
  EXPECT_EQ(Commands(), (std::vector<String>{u"start 7001", u"start 7002", u"destroy 7001", u"destroy 7002"}));
}

TEST_F(TServiceModuleTest, StopUsesTheRegistersOfTheLastStart) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(4, 7009));
  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Commands(), (std::vector<String>{u"destroy 7001", u"delete-IN 7001", u"delete-OUT 7001",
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

// The links already started stay until process end; the rules do not: a
// service that is not running leaves no port open.
TEST_F(TServiceModuleTest, FailingWorkerLeavesEarlierLinksInPlaceAndDeletesTheRules) {
  WriteSettings(kThreeRegisters);
  FWorkers.Failing = {7002};
  FModule->ServiceCreate();
  EXPECT_FALSE(Start());
  EXPECT_EQ(Lines(),
            (std::vector<String>{u"progress", u"add-IN 7001", u"add-OUT 7001", u"start 7001", u"progress",
                                 u"add-IN 7002", u"add-OUT 7002", u"start 7002", u"delete-IN 7001", u"delete-OUT 7001",
                                 u"delete-IN 7002", u"delete-OUT 7002", u"ended delete-IN 7001",
                                 u"ended delete-OUT 7001", u"ended delete-IN 7002", u"ended delete-OUT 7002"}));
  EXPECT_TRUE(Remembered().empty());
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
  EXPECT_EQ(Commands(), (std::vector<String>{
                            u"abandoned 7001", u"destroy 7002", u"destroy 7003", u"delete-IN 7001", u"delete-OUT 7001",
                            u"delete-IN 7002", u"delete-OUT 7002", u"delete-IN 7003", u"delete-OUT 7003",
                            u"ended delete-IN 7001", u"ended delete-OUT 7001", u"ended delete-IN 7002",
                            u"ended delete-OUT 7002", u"ended delete-IN 7003", u"ended delete-OUT 7003"}));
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
  EXPECT_EQ(Commands(), (std::vector<String>{u"abandoned 7002", u"destroy 7001", u"destroy 7003"}));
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
  int Ended;         // deletes the stop saw end (the adds end at once)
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
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const String& AL) { return AL.rfind(u"ended delete-", 0) == 0; }),
        c.Ended);
    // Raised while the deletes ran.
    EXPECT_GE(std::count(lines.begin(), lines.end(), String(u"progress")), 1);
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
  const std::string text = LogText();
  const std::string banner(61, '=');
  const std::string version = "version " + Utf16ToUtf8(VersionToString(ReadExecutableVersion()));
  // The settings name no register: the start says so.
  const std::string noRegister = "No register in " + Utf16ToUtf8(ConfigFile()) + ": no link runs until one is added";
  for (const std::string& s :
       {std::string("Service Create"), banner, version, noRegister, std::string("Service Destroy")})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_LT(text.find("Service Create"), text.find(version));
  EXPECT_LT(text.find(version), text.find("Service Destroy"));
}

// A register's outage and its end reach the event log once each, with the
// port and the cause, under event IDs of their own that monitoring can watch.
TEST_F(TServiceModuleTest, ARegistersOutageAndItsEndGoToTheEventLog) {
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_EQ(FWorkers.Created.size(), 2u);
  FEventLog.Events.clear();
  ASSERT_TRUE(FWorkers.Created[1]->Outage);
  FWorkers.Created[1]->Outage(true, u"библиотека возвращает ошибку -9");
  FWorkers.Created[1]->Outage(false, String());
  ASSERT_EQ(FEventLog.Events.size(), 2u);
  EXPECT_EQ(FEventLog.Events[0].Message, u"Связь с кассой на COM4 не работает 30 с: библиотека возвращает ошибку -9");
  EXPECT_EQ(FEventLog.Events[0].EventType, event_type::kWarning);
  EXPECT_EQ(FEventLog.Events[0].EventID, 0x80000005u);
  EXPECT_EQ(FEventLog.Events[1].Message, u"Связь с кассой на COM4 снова работает");
  EXPECT_EQ(FEventLog.Events[1].EventType, event_type::kInformation);
  EXPECT_EQ(FEventLog.Events[1].EventID, 0x40000006u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// A firewall command the system does not start is told in the log, and its
// rule stays remembered for a later delete.
// Polls ACondition for up to 10 s.
template <typename TCondition>
bool Eventually(TCondition ACondition) {
  for (int i = 0; i < 1000; ++i) {
    if (ACondition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Short waits for the firewall keeper's retries and the outage report,
// restored after the test.
class TShortPauses {
 public:
  TShortPauses() : FSaved(GetLinkPauses()) {
    TLinkPauses p = FSaved;
    p.RetryFirstMs = 50;
    p.RetryMaxMs = 100;
    p.OutageReportMs = 300;
    SetLinkPauses(p);
  }
  ~TShortPauses() { SetLinkPauses(FSaved); }

 private:
  TLinkPauses FSaved;
};

// A firewall not yet running at the start fails every add: they are tried
// again until it runs, the register is down meanwhile (in the state file, and
// once in the event log), and up when both rules are in place.
TEST_F(TServiceModuleTest, FailedFirewallAddsAreTriedAgainUntilTheFirewallRuns) {
  TShortPauses pauses;
  WriteSettings("[settings]\n" + Register(3, 7001));
  FModule->SetStateWriteGaps(10, 60000);
  FCommands.FirewallDown = true;
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FWorkers.Created[0]->State(TLinkState{TLinkPhase::Running, 1, String(), 0, 0});
  const auto rulesAre = [this](TRulesPhase APhase) {
    TServiceStateRecord record;
    return FStateSink.Last(record) && record.Registers.size() == 1 && record.Registers[0].Rules == APhase;
  };
  ASSERT_TRUE(Eventually([&] { return FCommands.Launches(u"add-IN 7001") >= 3 && rulesAre(TRulesPhase::Failed); }));
  TServiceStateRecord record;
  ASSERT_TRUE(FStateSink.Last(record));
  EXPECT_EQ(record.Registers[0].RulesError, u"tovrikservice_7001_IN: exit code 1; tovrikservice_7001_OUT: exit code 1");
  EXPECT_FALSE(RegisterUp(record.Registers[0]));
  ASSERT_TRUE(Eventually([&] { return !FEventLog.Copy().empty(); }));
  FCommands.FirewallDown = false;
  ASSERT_TRUE(Eventually([&] { return rulesAre(TRulesPhase::InPlace); }));
  ASSERT_TRUE(FStateSink.Last(record));
  EXPECT_TRUE(RegisterUp(record.Registers[0]));
  EXPECT_TRUE(record.Registers[0].RulesError.empty());
  const size_t launched = FCommands.Launches(u"add-IN 7001");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(FCommands.Launches(u"add-IN 7001"), launched);  // no add once they are in place
  ASSERT_TRUE(Stop());
  std::vector<String> told;
  for (const TLoggedEvent& e : FEventLog.Events)
    if (e.EventID != service_identity::kTextEventId) told.push_back(e.Message);
  EXPECT_EQ(told, (std::vector<String>{u"Связь с кассой на COM3 не работает 1 с: правило брандмауэра не добавлено "
                                       u"(tovrikservice_7001_IN: exit code 1; tovrikservice_7001_OUT: exit code 1)",
                                       u"Связь с кассой на COM3 снова работает"}));
  FModule->ServiceDestroy();
}

// A register is down while its link or its rules are, and its outage is told
// once each way whichever of them goes first.
TEST_F(TServiceModuleTest, ALinkAndItsRulesDownAreOneOutage) {
  TShortPauses pauses;
  WriteSettings("[settings]\n" + Register(3, 7001));
  FCommands.FirewallDown = true;
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Eventually([&] { return FEventLog.Copy().size() >= 2; }));  // the start, the rules' outage
  FWorkers.Created[0]->Outage(true, u"библиотека возвращает ошибку -9");
  FCommands.FirewallDown = false;
  ASSERT_TRUE(Eventually([&] {
    TServiceStateRecord record;
    return FStateSink.Last(record) && record.Registers.size() == 1 && record.Registers[0].Rules == TRulesPhase::InPlace;
  }));
  EXPECT_EQ(FEventLog.Copy().size(), 2u);  // the link is still down
  FWorkers.Created[0]->Outage(false, String());
  ASSERT_TRUE(Stop());
  ASSERT_EQ(FEventLog.Events.size(), 3u);
  EXPECT_EQ(FEventLog.Events[1].EventID, service_identity::kLinkDownEventId);
  EXPECT_EQ(FEventLog.Events[2].EventID, service_identity::kLinkUpEventId);
  FModule->ServiceDestroy();
}

// The state file beside the executable names the process and each register
// as its link tells it, and goes when the service stops.
TEST_F(TServiceModuleTest, TheStateFileTellsEachRegisterAndGoesAtTheStop) {
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(3, 7001) + Register(4, 7002));
  FModule->SetStateWriteGaps(10, 60000);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FWorkers.Created[0]->State(TLinkState{TLinkPhase::Running, 1, String(), 0, 0});
  FWorkers.Created[1]->State(TLinkState{TLinkPhase::Retrying, 3, u"initialization refused", 3, 20000});
  TServiceStateRecord record;
  ASSERT_TRUE(Eventually([&] {
    return FStateSink.Last(record) && record.Registers.size() == 2 &&
           record.Registers[1].Phase == TLinkPhase::Retrying && record.Registers[0].Phase == TLinkPhase::Running;
  }));
  EXPECT_EQ(FStateSink.Path(), FDir.u16string() + u"\\tovriksvc.state");
  EXPECT_EQ(record.ProcessId, platform::CurrentProcessId());
  EXPECT_FALSE(record.Written.empty());
  EXPECT_EQ(record.Registers[0].ComNumber, 3);
  EXPECT_EQ(record.Registers[0].TCPPort, 7001);
  EXPECT_EQ(record.Registers[0].Rules, TRulesPhase::Off);
  EXPECT_TRUE(RegisterUp(record.Registers[0]));
  EXPECT_EQ(record.Registers[1].Attempts, 3);
  EXPECT_EQ(record.Registers[1].LastError, u"initialization refused");
  EXPECT_FALSE(record.Registers[1].LastErrorTime.empty());
  EXPECT_EQ(record.Registers[1].RetryInSeconds, 20);
  EXPECT_FALSE(FStateSink.Removed());
  ASSERT_TRUE(Stop());
  EXPECT_TRUE(FStateSink.Removed());
  FModule->ServiceDestroy();
}

// The retries' cap and the error window come from the settings at each start.
TEST_F(TServiceModuleTest, RetryKeysSetTheLinkPausesAtTheStart) {
  const TLinkPauses saved = GetLinkPauses();
  WriteSettings("[settings]\nRetryMaxSeconds=120\nErrorWindowSeconds=30\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetLinkPauses().RetryMaxMs, 120000);
  EXPECT_EQ(GetLinkPauses().ErrorWindowMs, 30000);
  EXPECT_EQ(GetLinkPauses().RetryFirstMs, saved.RetryFirstMs);
  ASSERT_TRUE(Stop());
  WriteSettings("[settings]\n" + Register(3, 7001));
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetLinkPauses().RetryMaxMs, 60000);
  EXPECT_EQ(GetLinkPauses().ErrorWindowMs, 60000);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
  SetLinkPauses(saved);
}

TEST_F(TServiceModuleTest, FirewallCommandsNotStartedAreLogged) {
  WriteSettings("[settings]\nLog=1\n" + Register(3, 7001));
  FCommands.NotStarted = true;
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
  FreeGlobalLog();
  const std::string text = LogText();
  for (const char* line : {"Firewall add of tovrikservice_7001_IN could not be started",
                           "Firewall add of tovrikservice_7001_OUT could not be started",
                           "Firewall delete of tovrikservice_7001_IN could not be started",
                           "Firewall delete of tovrikservice_7001_OUT could not be started"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(Remembered(), (std::vector<String>{u"tovrikservice_7001_IN", u"tovrikservice_7001_OUT"}));
}

// A delete the system would not start for a moment goes again: the stop
// leaves no rule open.
TEST_F(TServiceModuleTest, AFirewallDeleteRefusedForAMomentGoesAgain) {
  WriteSettings("[settings]\nLog=1\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FCommands.DeletesRefused = 3;  // both deletes once, then the IN delete once more
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
  FreeGlobalLog();
  EXPECT_TRUE(Remembered().empty());
  EXPECT_EQ(FCommands.Launches(u"delete-IN 7001"), 3u);
  EXPECT_EQ(FCommands.Launches(u"delete-OUT 7001"), 2u);
  EXPECT_EQ(LogText().find("could not be started"), std::string::npos) << LogText();
}

// What the module does with the rules it remembers. An earlier run, when a
// case has one, starts and then ends without its stop, as at a crash or a
// shutdown; the case's own run uses a new module, as a new process would.
enum class TRuleAction { Start, StartAndStop, BeforeUninstall, RemoveRules };

struct TRuleCase {
  const char* Name;
  const char* EarlierRun;  // settings of the earlier run; nullptr for none
  const char* Settings;    // settings of the case's run
  std::set<int32_t> Failing;
  TRuleAction Action;
  bool DeletesNeverEnd;
  bool Result;                     // what the action reports (Started, or the removal's result)
  std::vector<String> Commands;    // the add and delete commands of the case's run, in order
  std::vector<String> Remembered;  // afterwards
};

std::vector<String> RulesOf(std::initializer_list<int32_t> APorts) {
  std::vector<String> r;
  for (int32_t p : APorts)
    for (bool inbound : {true, false}) r.push_back(FirewallRuleName(p, inbound));
  return r;
}

TEST_F(TServiceModuleTest, RememberedRulesAreDeletedWhenNoRunningRegisterClaimsThem) {
  const std::string two = "[settings]\n" + Register(3, 7001) + Register(4, 7002);
  const std::string second = "[settings]\n" + Register(4, 7002);
  const std::string moved = "[settings]\n" + Register(3, 7005) + Register(4, 7002);
  const std::string noRules = "[settings]\nAddFirewallRule=0\n" + Register(3, 7001);
  const TRuleCase cases[] = {
      {"a removed register's rules go at the next start",
       two.c_str(),
       second.c_str(),
       {},
       TRuleAction::StartAndStop,
       false,
       true,
       {u"delete-IN 7001", u"delete-OUT 7001", u"add-IN 7002", u"add-OUT 7002", u"delete-IN 7002", u"delete-OUT 7002"},
       {}},
      {"a changed TCPPort: the old port's rules go at the start",
       two.c_str(),
       moved.c_str(),
       {},
       TRuleAction::Start,
       false,
       true,
       {u"delete-IN 7001", u"delete-OUT 7001", u"add-IN 7005", u"add-OUT 7005", u"add-IN 7002", u"add-OUT 7002"},
       RulesOf({7002, 7005})},
      {"AddFirewallRule=0: remembered rules go at the start",
       two.c_str(),
       noRules.c_str(),
       {},
       TRuleAction::Start,
       false,
       true,
       {u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002"},
       {}},
      {"a failed start deletes the rules it added",
       nullptr,
       two.c_str(),
       {7002},
       TRuleAction::Start,
       false,
       false,
       {u"add-IN 7001", u"add-OUT 7001", u"add-IN 7002", u"add-OUT 7002", u"delete-IN 7001", u"delete-OUT 7001",
        u"delete-IN 7002", u"delete-OUT 7002"},
       {}},
      {"/uninstall deletes the remembered rules",
       two.c_str(),
       two.c_str(),
       {},
       TRuleAction::BeforeUninstall,
       false,
       true,
       {u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002"},
       {}},
      {"/removerules deletes the remembered rules",
       two.c_str(),
       two.c_str(),
       {},
       TRuleAction::RemoveRules,
       false,
       true,
       {u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002"},
       {}},
      {"/removerules with nothing remembered", nullptr, two.c_str(), {}, TRuleAction::RemoveRules, false, true, {}, {}},
      {"a delete that does not end keeps its rule remembered",
       two.c_str(),
       two.c_str(),
       {},
       TRuleAction::RemoveRules,
       true,
       false,
       {u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002"},
       RulesOf({7001, 7002})},
  };
  for (const TRuleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearRegistry();
    FRuleStore.Names.clear();
    FModule->SetFirewallWaitLimit(300);
    if (c.EarlierRun) {
      WriteSettings(c.EarlierRun);
      FModule->ServiceCreate();
      ASSERT_TRUE(Start());
      FModule->ServiceDestroy();
      EXPECT_EQ(Remembered(), RulesOf({7001, 7002}));
    }
    FModule = std::make_unique<Ttovrikservice>(FEventLog, FCommands, FWorkers, FFiles, FRuleStore, FStateSink);
    FModule->SetFirewallWaitLimit(300);
    FWorkers.Failing = c.Failing;
    FCommands.NeverEnd = c.DeletesNeverEnd;
    WriteSettings(c.Settings);
    FModule->ServiceCreate();
    FJournal.Lines.clear();
    bool result = false;
    switch (c.Action) {
      case TRuleAction::Start:
        result = Start();
        break;
      case TRuleAction::StartAndStop:
        result = Start() && Stop();
        break;
      case TRuleAction::BeforeUninstall:
        FModule->ServiceBeforeUninstall();
        result = true;
        break;
      case TRuleAction::RemoveRules:
        result = FModule->ServiceRemoveRules();
        break;
    }
    EXPECT_EQ(result, c.Result);
    std::vector<String> commands;
    for (const String& line : Lines())
      if (line.rfind(u"add-", 0) == 0 || line.rfind(u"delete-", 0) == 0) commands.push_back(line);
    EXPECT_EQ(commands, c.Commands);
    EXPECT_EQ(Remembered(), c.Remembered);
    FModule->ServiceDestroy();
    FWorkers.Failing.clear();
    FCommands.NeverEnd = false;
  }
}

// A start's add that ends after the stop's delete would leave its rule open.
TEST_F(TServiceModuleTest, StopWaitsForAStillRunningAddBeforeItsDeletes) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FCommands.AddRunsMs = 700;
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Commands(), (std::vector<String>{u"destroy 7001", u"delete-IN 7001", u"delete-OUT 7001",
                                             u"ended delete-IN 7001", u"ended delete-OUT 7001"}));
  EXPECT_TRUE(Remembered().empty());
}

// The record holds only the service's own rule names: nothing else ever
// reaches the command line that deletes them.
TEST(FirewallRuleRecord, OnlyTheServicesRuleNamesAreRead) {
  ClearRegistry();
  platform::TLocalMachineRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"SYSTEM\\CurrentControlSet\\Services\\tovrikservice\\Parameters", true));
  ASSERT_TRUE(
      reg.WriteStrings(u"FirewallRules", {u"tovrikservice_7001_IN", u"tovrikservice_7001_IN & calc", u"other_7001_IN",
                                          u"tovrikservice__OUT", u"tovrikservice_7002_OUT", u"tovrikservice_7001_IN"}));
  EXPECT_EQ(TFirewallRuleRecord().Rules(), (std::vector<String>{u"tovrikservice_7001_IN", u"tovrikservice_7002_OUT"}));
  EXPECT_TRUE(TFirewallRuleRecord().Forget(u"tovrikservice_7001_IN"));
  EXPECT_EQ(TFirewallRuleRecord().Rules(), std::vector<String>{u"tovrikservice_7002_OUT"});
  ClearRegistry();
}

// A record that cannot be read is left as it is, not written over with one name.
TEST(FirewallRuleRecord, AnUnreadableRecordIsNotWrittenOver) {
  TMemoryRuleStore store;
  store.Names = {u"tovrikservice_7001_IN", u"tovrikservice_7001_OUT"};
  store.Readable = false;
  TFirewallRuleRecord record(store);
  EXPECT_FALSE(record.Remember(u"tovrikservice_7002_IN"));
  EXPECT_FALSE(record.Forget(u"tovrikservice_7001_IN"));
  EXPECT_EQ(store.Names, (std::vector<String>{u"tovrikservice_7001_IN", u"tovrikservice_7001_OUT"}));
  store.Readable = true;
  EXPECT_TRUE(record.Remember(u"tovrikservice_7002_IN"));
  EXPECT_EQ(record.Rules(),
            (std::vector<String>{u"tovrikservice_7001_IN", u"tovrikservice_7001_OUT", u"tovrikservice_7002_IN"}));
}

struct TPackageCase {
  const char* Name;
  const char16_t* InstallDir;  // the package's value; nullptr for none
  bool Refused;
};

// The package names its folder; a service run from that folder is the
// package's, and /uninstall must leave it to msiexec.
TEST_F(TServiceModuleTest, UninstallIsRefusedForTheServiceThePackageInstalled) {
  const TPackageCase cases[] = {
      {"no package", nullptr, false},
      {"the package's folder", u"C:\\Program Files\\Velmora\\Tovrik\\", true},
      {"without the trailing backslash", u"C:\\Program Files\\Velmora\\Tovrik", true},
      {"in another case", u"c:\\PROGRAM FILES\\velmora\\tovrik\\", true},
      {"another folder", u"C:\\Program Files\\Velmora\\Tovrik2\\", false},
      {"a parent folder", u"C:\\Program Files\\Velmora\\", false},
      {"an empty value", u"", false},
  };
  FFiles.Executable = u"C:\\Program Files\\Velmora\\Tovrik\\tovriksvc.exe";
  for (const TPackageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearRegistry();
    if (c.InstallDir) {
      platform::TLocalMachineRegistry reg;
      ASSERT_TRUE(reg.OpenKey(u"SOFTWARE\\Velmora\\Tovrik", true));
      ASSERT_TRUE(reg.WriteString(u"InstallDir", c.InstallDir));
    }
    const String refusal = FModule->UninstallRefusal();
    EXPECT_EQ(!refusal.empty(), c.Refused);
    if (c.Refused) {
      EXPECT_NE(refusal.find(u"msiexec /x"), String::npos) << Utf16ToUtf8(refusal);
    }
  }
}

}  // namespace

// ---- The parameters-changed control: the file read again, applied register
// by register.

// One register removed and one added while a third keeps its link: only the
// two are touched, and their rules follow them.
TEST_F(TServiceModuleTest, AReloadTouchesOnlyTheRegistersThatChanged) {
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002));
  FModule->SetStateWriteGaps(10, 60000);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(6, 7006));
  FModule->ServiceParamChange();
  EXPECT_EQ(Commands(),
            (std::vector<String>{u"destroy 7002", u"delete-IN 7002", u"delete-OUT 7002", u"ended delete-IN 7002",
                                 u"ended delete-OUT 7002", u"add-IN 7006", u"add-OUT 7006", u"start 7006"}));
  EXPECT_EQ(FModule->WorkerCount(), 2u);
  EXPECT_EQ(FModule->Params()->Devices().size(), 2u);
  // The state file has COM3 and COM6, and when the file was applied.
  TServiceStateRecord record;
  ASSERT_TRUE(Eventually(
      [&] { return FStateSink.Last(record) && record.Registers.size() == 2 && record.Registers[1].ComNumber == 6; }));
  EXPECT_EQ(record.Registers[0].ComNumber, 3);
  EXPECT_FALSE(record.Applied.empty());
  FJournal.Lines.clear();
  ASSERT_TRUE(Stop());
  EXPECT_EQ(Commands(),
            (std::vector<String>{u"destroy 7001", u"destroy 7006", u"delete-IN 7001", u"delete-OUT 7001",
                                 u"delete-IN 7006", u"delete-OUT 7006", u"ended delete-IN 7001",
                                 u"ended delete-OUT 7001", u"ended delete-IN 7006", u"ended delete-OUT 7006"}));
  EXPECT_TRUE(Remembered().empty());
  FModule->ServiceDestroy();
}

// A register whose TCP port changed is restarted on its new record and its
// rules move; one whose DNS changed is restarted and keeps its rules.
TEST_F(TServiceModuleTest, AChangedRegisterIsRestartedAndItsRulesMoveWithItsPort) {
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002) + Register(5, 7003));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  std::string com5 = Register(5, 7003);
  com5.replace(com5.find("DNS=8.8.8.8"), 11, "DNS=1.1.1.1");
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7010) + com5);
  FModule->ServiceParamChange();
  EXPECT_EQ(Commands(), (std::vector<String>{u"destroy 7002", u"destroy 7003", u"delete-IN 7002", u"delete-OUT 7002",
                                             u"ended delete-IN 7002", u"ended delete-OUT 7002", u"add-IN 7010",
                                             u"add-OUT 7010", u"start 7010", u"start 7003"}));
  EXPECT_EQ(FModule->Params()->Devices()[2].DNS, u"1.1.1.1");
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// A file that cannot be read changes nothing: the links run on, and the
// event log says why.
TEST_F(TServiceModuleTest, AnUnreadableFileAtAReloadChangesNothing) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FJournal.Lines.clear();
  FEventLog.Events.clear();
  fs::remove(fs::path(ConfigFile()));
  fs::create_directory(fs::path(ConfigFile()));
  FModule->ServiceParamChange();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(FModule->WorkerCount(), 1u);
  ASSERT_EQ(FEventLog.Events.size(), 1u);
  const String prefix = u"Настройки не применены, связь работает по прежним: ";
  EXPECT_EQ(FEventLog.Events[0].Message.substr(0, prefix.size()), prefix);
  EXPECT_EQ(FEventLog.Events[0].EventType, event_type::kWarning);
  fs::remove(fs::path(ConfigFile()));
  // The next control tries again.
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002));
  FModule->ServiceParamChange();
  EXPECT_EQ(FModule->WorkerCount(), 2u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// A section that became invalid stops its register, and the log says why;
// the firewall switched off deletes every rule, switched on adds them.
TEST_F(TServiceModuleTest, ASkippedSectionStopsItsRegisterAndTheRulesFollowTheSetting) {
  WriteSettings("[settings]\nLog=1\n" + Register(3, 7001) + Register(4, 7002));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  std::string com4 = Register(4, 7002);
  com4.erase(com4.find("DNS=8.8.8.8\n"));
  WriteSettings("[settings]\nLog=1\nAddFirewallRule=0\n" + Register(3, 7001) + com4);
  FJournal.Lines.clear();
  FModule->ServiceParamChange();
  EXPECT_EQ(FModule->WorkerCount(), 1u);
  EXPECT_NE(LogText().find("Stopping COM4: its section is skipped now (no DNS)"), std::string::npos) << LogText();
  std::vector<String> deletes;
  for (const String& line : Lines())
    if (line.compare(0, 6, u"delete") == 0) deletes.push_back(line);
  EXPECT_EQ(deletes,
            (std::vector<String>{u"delete-IN 7001", u"delete-OUT 7001", u"delete-IN 7002", u"delete-OUT 7002"}));
  EXPECT_TRUE(Remembered().empty());
  WriteSettings("[settings]\nLog=1\n" + Register(3, 7001));
  FJournal.Lines.clear();
  FModule->ServiceParamChange();
  EXPECT_EQ(Lines(), (std::vector<String>{u"add-IN 7001", u"add-OUT 7001"}));
  EXPECT_EQ(FModule->WorkerCount(), 1u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// An edit that gives a second section an existing COM number: the read
// merges the two as at a start (the later values win), so that register is
// restarted on them, takes over the port and rules of the renamed one, which
// is gone.
TEST_F(TServiceModuleTest, AnEditThatRepeatsAComNumberMergesTheSections) {
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002) + Register(5, 7003));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  std::string renamed = Register(5, 7003);
  renamed.replace(renamed.find("[COM5]"), 6, "[COM4]");
  WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002) + renamed);
  FJournal.Lines.clear();
  FModule->ServiceParamChange();
  EXPECT_EQ(Commands(), (std::vector<String>{u"destroy 7002", u"destroy 7003", u"delete-IN 7002", u"delete-OUT 7002",
                                             u"ended delete-IN 7002", u"ended delete-OUT 7002", u"add-IN 7003",
                                             u"add-OUT 7003", u"start 7003"}));
  ASSERT_EQ(FModule->Params()->Devices().size(), 2u);
  EXPECT_EQ(FModule->Params()->Devices()[1].ComNumber, 4);
  EXPECT_EQ(FModule->Params()->Devices()[1].TCPPort, 7003);
  EXPECT_EQ(Remembered(), (std::vector<String>{u"tovrikservice_7001_IN", u"tovrikservice_7001_OUT",
                                               u"tovrikservice_7003_IN", u"tovrikservice_7003_OUT"}));
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// One reload, checked once settled on what an administrator and monitoring
// read: the record (each register's rules and whether it runs, the apply's
// outcome), the rules remembered and the event log.
struct TReloadCase {
  const char* Name;
  std::string Before;                              // the file at the start
  std::function<void()> Between;                   // after the start
  std::string After;                               // the file at the reload; empty: the file is gone
  std::vector<std::pair<int, TRulesPhase>> Rules;  // COM number and its rules once settled
  std::vector<String> Remembered;
  TApplyOutcome Outcome;            // Serial left out
  std::vector<uint32_t> NewEvents;  // event IDs the reload wrote
  size_t Workers;
  int AppliesBefore = 1;  // the start's, and those of Between
};

TEST_F(TServiceModuleTest, AReloadLeavesARecordThatTellsTheTruth) {
  const std::string two = "[settings]\n" + Register(3, 7001) + Register(4, 7002);
  std::string com4Dns = Register(4, 7002);
  com4Dns.replace(com4Dns.find("DNS=8.8.8.8"), 11, "DNS=1.1.1.1");
  const auto outageOf = [this](int ACom) {
    return [this, ACom] {
      for (TFakeWorker* w : FWorkers.Created)
        if (w->ComNumber() == ACom) w->Outage(true, u"библиотека возвращает ошибку -5");
    };
  };
  const auto none = [] {};
  const std::vector<TReloadCase> cases = {
      {"a value changed with the port kept: restarted, its rules still in place",
       two,
       none,
       "[settings]\n" + Register(3, 7001) + com4Dns,
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}},
       RulesOf({7001, 7002}),
       {0, String(), {}, {4}, {}, String()},
       {},
       2},
      {"the port moved: the old rules go, the new are in place",
       two,
       none,
       "[settings]\n" + Register(3, 7001) + Register(4, 7009),
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}},
       RulesOf({7001, 7009}),
       {0, String(), {}, {4}, {}, String()},
       {},
       2},
      {"two registers added: both in place",
       two,
       none,
       two + Register(5, 7003) + Register(6, 7004),
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}, {5, TRulesPhase::InPlace}, {6, TRulesPhase::InPlace}},
       RulesOf({7001, 7002, 7003, 7004}),
       {0, String(), {5, 6}, {}, {}, String()},
       {},
       4},
      {"a register removed while its outage is told: the outage is closed",
       two,
       outageOf(4),
       "[settings]\n" + Register(3, 7001),
       {{3, TRulesPhase::InPlace}},
       RulesOf({7001}),
       {0, String(), {}, {}, {4}, String()},
       {service_identity::kLinkEndedEventId},
       1},
      {"rules switched off: every rule goes and the registers say off",
       two,
       none,
       "[settings]\nAddFirewallRule=0\n" + Register(3, 7001) + Register(4, 7002),
       {{3, TRulesPhase::Off}, {4, TRulesPhase::Off}},
       {},
       {0, String(), {}, {}, {}, String()},
       {},
       2},
      {"rules switched on: added and in place",
       "[settings]\nAddFirewallRule=0\n" + Register(3, 7001) + Register(4, 7002),
       none,
       two,
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}},
       RulesOf({7001, 7002}),
       {0, String(), {}, {}, {}, String()},
       {},
       2},
      {"a register whose start failed at a reload starts at the next",
       "[settings]\n" + Register(3, 7001),
       [this] {
         FWorkers.Failing = {7002};
         WriteSettings("[settings]\n" + Register(3, 7001) + Register(4, 7002));
         FModule->ServiceParamChange();
         FWorkers.Failing.clear();
       },
       "[settings]\n" + Register(3, 7001) + Register(4, 7002),
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}},
       RulesOf({7001, 7002}),
       {0, String(), {}, {4}, {}, String()},
       {},
       2,
       2},
      {"the file gone: nothing changes",
       two,
       none,
       "",
       {{3, TRulesPhase::InPlace}, {4, TRulesPhase::InPlace}},
       RulesOf({7001, 7002}),
       {0, u"?", {}, {}, {}, String()},
       {service_identity::kTextEventId},
       2},
  };
  for (const TReloadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FRuleStore.Names.clear();
    FWorkers.Created.clear();
    WriteSettings(c.Before);
    FModule->SetStateWriteGaps(10, 60000);
    FModule->ServiceCreate();
    ASSERT_TRUE(Start());
    c.Between();
    const size_t eventsBefore = FEventLog.Copy().size();
    if (c.After.empty())
      fs::remove(fs::path(ConfigFile()));
    else
      WriteSettings(c.After);
    TServiceStateRecord before;
    ASSERT_TRUE(Eventually([&] { return FStateSink.Last(before) && before.LastApply.Serial == c.AppliesBefore; }));
    FModule->ServiceParamChange();
    TServiceStateRecord record;
    const auto settled = [&] {
      if (!FStateSink.Last(record) || record.LastApply.Serial <= before.LastApply.Serial) return false;
      if (record.Registers.size() != c.Rules.size()) return false;
      for (size_t i = 0; i < c.Rules.size(); ++i)
        if (record.Registers[i].ComNumber != c.Rules[i].first || record.Registers[i].Rules != c.Rules[i].second)
          return false;
      return true;
    };
    EXPECT_TRUE(Eventually(settled)) << WriteStateRecord(record);
    EXPECT_EQ(Remembered(), c.Remembered);
    EXPECT_EQ(record.LastApply.Added, c.Outcome.Added);
    EXPECT_EQ(record.LastApply.Changed, c.Outcome.Changed);
    EXPECT_EQ(record.LastApply.Removed, c.Outcome.Removed);
    EXPECT_EQ(record.LastApply.Refused.empty(), c.Outcome.Refused.empty());
    EXPECT_EQ(record.LastApply.Failed, c.Outcome.Failed);
    for (const TRegisterStateRecord& r : record.Registers) EXPECT_NE(r.Phase, TLinkPhase::Stopped) << r.ComNumber;
    std::vector<uint32_t> ids;
    const auto events = FEventLog.Copy();
    for (size_t i = eventsBefore; i < events.size(); ++i) ids.push_back(events[i].EventID);
    EXPECT_EQ(ids, c.NewEvents);
    EXPECT_EQ(FModule->WorkerCount(), c.Workers);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(Remembered().empty());
    FModule->ServiceDestroy();
  }
}

// A reload moves a port while the old port's add still runs past the wait:
// its delete goes only once the add has ended, and the name is remembered
// until then, so no port is left open and forgotten.
TEST_F(TServiceModuleTest, AMovedPortsSlowAddIsDeletedAfterItEnds) {
  WriteSettings("[settings]\n" + Register(3, 7001));
  FCommands.AddRunsMs = 1500;
  FModule->SetFirewallWaitLimit(200);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  WriteSettings("[settings]\n" + Register(3, 7005));
  FModule->ServiceParamChange();
  EXPECT_EQ(Remembered(), RulesOf({7001, 7005}));
  ASSERT_TRUE(Eventually([&] { return Remembered() == RulesOf({7005}); }));
  for (const String& line : Lines()) EXPECT_EQ(line.find(u"while an add runs"), String::npos);
  EXPECT_EQ(FCommands.Launches(u"delete-IN 7001"), 1u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// A stop that arrives while a reload starts registers cuts the reload short:
// the registers not yet started are left for the stop, which finds less to do.
TEST_F(TServiceModuleTest, AStopDuringAReloadCutsItShort) {
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(3, 7001));
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  std::string many = "[settings]\nAddFirewallRule=0\n" + Register(3, 7001);
  for (int com = 4; com < 12; ++com) many += Register(com, 7000 + com);
  WriteSettings(many);
  // The stop arrives as the second new register starts.
  FModule->SetProgressHandler([this] {
    if (FWorkers.Created.size() == 3) FModule->ServiceStopRequested();
  });
  FModule->ServiceParamChange();
  EXPECT_EQ(FModule->WorkerCount(), 3u);
  FModule->SetProgressHandler(nullptr);
  ASSERT_TRUE(Stop());
  EXPECT_EQ(FModule->WorkerCount(), 0u);
  FModule->ServiceDestroy();
}

// A start that fails after a link began: what that link tells afterwards
// reaches neither the state (gone with the failed start) nor the event log.
TEST_F(TServiceModuleTest, ALinkOfAFailedStartTellsNothingAfterIt) {
  WriteSettings(kThreeRegisters);
  FWorkers.Failing = {7002};
  FModule->ServiceCreate();
  EXPECT_FALSE(Start());
  const size_t events = FEventLog.Copy().size();
  FWorkers.Created[0]->State(TLinkState{TLinkPhase::Running, 1, String(), 0, 0});
  FWorkers.Created[0]->Outage(true, u"библиотека возвращает ошибку -5");
  EXPECT_EQ(FEventLog.Copy().size(), events);
  FModule->ServiceDestroy();
}

// A firewall service that is disabled, not merely late: the record says so,
// the register counts as up (nothing filters its port), no outage is told,
// and the adds go again only at the retries' cap.
TEST_F(TServiceModuleTest, ADisabledFirewallIsToldAndNotCountedDown) {
  TShortPauses pauses;
  WriteSettings("[settings]\nRetryMaxSeconds=5\n" + Register(3, 7001));
  FCommands.FirewallDown = true;
  FModule->SetFirewallDisabledProbe([] { return true; });
  FModule->SetStateWriteGaps(10, 60000);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  FWorkers.Created[0]->State(TLinkState{TLinkPhase::Running, 1, String(), 0, 0});
  TServiceStateRecord record;
  ASSERT_TRUE(Eventually([&] {
    return FStateSink.Last(record) && record.Registers.size() == 1 &&
           record.Registers[0].Rules == TRulesPhase::FirewallDisabled &&
           record.Registers[0].Phase == TLinkPhase::Running;
  }));
  EXPECT_TRUE(RegisterUp(record.Registers[0]));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the outage time
  EXPECT_EQ(FEventLog.Copy().size(), 1u);                        // the start only
  // The next try waits for the cap of 5 s, not the first wait of 50 ms.
  EXPECT_EQ(FCommands.Launches(u"add-IN 7001"), 1u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// The record's freshness vouches for the service thread too: while it is
// stuck in one control, nothing is written and the record goes stale; once
// it answers again the record is written again.
TEST_F(TServiceModuleTest, AStuckServiceThreadLeavesTheRecordStale) {
  WriteSettings("[settings]\nAddFirewallRule=0\n" + Register(3, 7001));
  FModule->SetStateWriteGaps(10, 50);
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Eventually([&] { return FStateSink.Writes() >= 3; }));  // heartbeats
  FModule->Liveness().Busy(platform::SteadyMilliseconds() - TServiceLiveness::kBusyLimitMs - 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int writes = FStateSink.Writes();
  FWorkers.Created[0]->State(TLinkState{TLinkPhase::Running, 1, String(), 0, 0});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(FStateSink.Writes(), writes);
  FModule->Liveness().Idle();
  ASSERT_TRUE(Eventually([&] { return FStateSink.Writes() > writes; }));
  TServiceStateRecord record;
  ASSERT_TRUE(FStateSink.Last(record));
  EXPECT_EQ(record.Registers[0].Phase, TLinkPhase::Running);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}

// A reload's retry keys reach the rules' retries under way: an add waiting
// for a cap of an hour goes within the new cap of 5 s.
TEST_F(TServiceModuleTest, AReloadedRetryCapReachesTheRulesRetries) {
  TShortPauses pauses;
  WriteSettings("[settings]\nRetryMaxSeconds=3600\n" + Register(3, 7001));
  FCommands.FirewallDown = true;
  FModule->SetFirewallDisabledProbe([] { return true; });  // failed adds wait for the cap
  FModule->ServiceCreate();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Eventually([&] { return FCommands.Launches(u"add-IN 7001") == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the failed add judged
  WriteSettings("[settings]\nRetryMaxSeconds=5\n" + Register(3, 7001));
  FModule->ServiceParamChange();
  const auto t0 = std::chrono::steady_clock::now();
  while (FCommands.Launches(u"add-IN 7001") < 2 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(8))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(FCommands.Launches(u"add-IN 7001"), 2u);
  ASSERT_TRUE(Stop());
  FModule->ServiceDestroy();
}
