// tovrikcfg tells the running service of a change to its own file, with the
// service manager, the service's state file and the clock of the test's
// choosing: sent, left alone, stopped, refused; awaited while the service
// starts; applied only once the service recorded it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CfgApply.h"
#include "CfgClock.h"
#include "CfgProgram.h"
#include "CfgServiceControl.h"
#include "platform/file_io.h"
#include "settings/LinkStateRecord.h"
#include "support/ScratchFolder.h"

namespace {

using platform::TProcessLiveness;
using platform::TServiceControlResult;
using platform::TServiceControlStatus;
using platform::TServiceQueryStatus;
using platform::TServiceRunState;
using platform::TServiceStateResult;

class TRecordingOutput : public TCfgOutput {
 public:
  void Out(const String& AText) override { OutText += AText; }
  void Err(const String& AText) override { ErrText += AText; }
  String OutText, ErrText;
};

class TFakeManager : public TServiceControlManager {
 public:
  platform::TServiceQueryResult Answer;
  platform::TServiceQueryResult QueryBinaryPath(const String&) const override { return Answer; }
};

const TServiceStateResult kRunning{TServiceQueryStatus::Found, TServiceRunState::Running, 4711};
const TServiceStateResult kStarting{TServiceQueryStatus::Found, TServiceRunState::StartPending, 4711};
const TServiceStateResult kStopped{TServiceQueryStatus::Found, TServiceRunState::Stopped, 0};
const TServiceControlResult kSent{TServiceControlStatus::Sent, String()};

// The service as tovrikcfg meets it: the service manager's answers, and the
// service itself, which records each control's apply in its state file a
// while after the control, as the running service does. Time passes only in
// Sleep.
class TFakeService : public TServiceControl, public TCfgClock {
 public:
  // Each question takes the next answer; the last one stays.
  std::vector<TServiceStateResult> States{kRunning};
  TServiceControlResult Answer = kSent;
  TProcessLiveness Process = TProcessLiveness::Running;
  String StateFile;                    // where the service writes its record
  mutable TServiceStateRecord Record;  // what it holds
  TApplyOutcome Outcome;               // what the service makes of the next control
  bool Records = true;                 // false: the control is taken, its apply never recorded
  int64_t RecordsAfterMs = 700;

  mutable int64_t Now = 0;
  mutable std::vector<String> StatesAsked, SentTo;
  mutable std::vector<int64_t> SentAt;

  TServiceStateResult QueryState(const String& AServiceName) const override {
    StatesAsked.push_back(AServiceName);
    return States[std::min(StatesAsked.size(), States.size()) - 1];
  }
  TServiceControlResult SendParamChange(const String& AServiceName) const override {
    SentTo.push_back(AServiceName);
    SentAt.push_back(Now);
    if (Answer.Status == TServiceControlStatus::Sent && Records) FRecordDue = Now + RecordsAfterMs;
    return Answer;
  }
  TProcessLiveness ProcessLiveness(uint32_t) const override { return Process; }
  int64_t SteadyMilliseconds() const override { return Now; }
  void Sleep(int32_t AMilliseconds) const override {
    Now += AMilliseconds;
    if (FRecordDue < 0 || Now < FRecordDue) return;
    FRecordDue = -1;
    const int32_t serial = Record.LastApply.Serial + 1;
    Record.LastApply = Outcome;
    Record.LastApply.Serial = serial;
    Write();
  }
  void Write() const { platform::ReplaceWholeFile(StateFile, WriteStateRecord(Record)); }

 private:
  mutable int64_t FRecordDue = -1;
};

const char kTwoRegisters[] =
    "[settings]\r\nLog=1\r\n"
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.3.1\r\nIPKKT=10.0.3.2\r\nDNS=8.8.8.8\r\n"
    "[COM4]\r\nTCPPort=7779\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.4.1\r\nIPKKT=10.0.4.2\r\nDNS=8.8.8.8\r\n";

// COM4's header lost its "]": its keys are read as COM3's, the later of each
// key winning, and check says so.
const char kHeaderWithoutBracket[] =
    "[settings]\r\nLog=1\r\n"
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.3.1\r\nIPKKT=10.0.3.2\r\nDNS=8.8.8.8\r\n"
    "[COM4\r\nTCPPort=7779\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.4.1\r\nIPKKT=10.0.4.2\r\nDNS=8.8.8.8\r\n";
const char16_t kNoBracketProblem[] = u"  [COM3] предупреждение: неизвестный ключ [COM4; служба его не читает\n";

// The service's folder "svc": on POSIX "svc\tovriksvc.ini" is one name in the
// scratch folder, which the Windows path the manager records names as well.
const char kServiceFile[] = "svc\\tovriksvc.ini";
const char kStateFile[] = "svc\\tovriksvc.state";

const char16_t kApplied[] = u"Изменения применены к работающей службе.\n";
const char16_t kNoneChanged[] = u"  устройства те же, ни одно не перезапущено\n";
const char16_t kAtNextStart[] = u"Служба прочитает его при следующем запуске.\n";
const char16_t kNotApplied[] = u"Файл сохранён, но изменения не применены к работающей службе: ";
const char16_t kHowToApply[] = u"\nПрименить их: tovrikcfg apply (или перезапустите службу)\n";
const char16_t kAdminNeeded[] =
    u"нет прав на управление службой tovrikservice: запустите tovrikcfg от имени администратора";
const char16_t kWaitsForTheStart[] =
    u"Служба tovrikservice запускается; изменения будут отправлены ей, когда она запустится (ожидание до 120 с)\n";
const char16_t kCouldNotConfirm[] =
    u"Команда применить файл настроек отправлена службе, но подтвердить, что она его применила, не удалось: ";
const char16_t kSeeStatus[] = u"\nПроверьте состояние службы: tovrikcfg status\n";
const char16_t kNotRunning[] =
    u"Служба tovrikservice не работает: файл настроек она прочитает при запуске (sc start tovrikservice)\n";

const std::vector<String> kAdd = {u"add",  u"--com",    u"5",        u"--tcp-port", u"9000",
                                  u"--ip", u"10.0.5.1", u"--ip-kkt", u"10.0.5.2"};

class TCfgApply : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(FDir.Path("svc"));
    FDir.Write(kServiceFile, kTwoRegisters);
    // Installation records the path in double quotes when it holds a blank.
    FManager.Answer = {TServiceQueryStatus::Found, u"\"" + FDir.File("svc\\tovriksvc.exe") + u"\""};
    Restart();
  }
  // A service that runs as process 4711 and has recorded its start.
  void Restart() {
    FService = TFakeService();
    FService.StateFile = FDir.File(kStateFile);
    FService.Record.ProcessId = 4711;
    FService.Record.Written = u"2026-12-16T05:00:59.500Z";
    FService.Record.LastApply.Serial = 1;
    FService.Write();
    FOut = TRecordingOutput();
  }
  int Run(const std::vector<String>& AArgs) {
    return RunTovrikCfg(AArgs, FOut, FManager, FService, SystemFileReader(), FService);
  }
  // What follows the line that names the file written.
  String AfterWritten(const String& AFile) const {
    const String line = u"Файл записан: " + AFile + u"\n";
    const size_t at = FOut.OutText.find(line);
    return at == String::npos ? u"(no such line) " + FOut.OutText : FOut.OutText.substr(at + line.size());
  }
  String StateFile() const { return FDir.File(kStateFile); }

  TScratchFolder FDir;
  TFakeManager FManager;
  TFakeService FService;
  TRecordingOutput FOut;
};

// Each change to the service's own file, the service in each state: the file
// is saved whatever the service answers; applied only once the service
// recorded it, 1 when it was not sent, 3 when it was but not recorded.
TEST_F(TCfgApply, ChangeToTheServicesOwnFile) {
  const TServiceStateResult stopping{TServiceQueryStatus::Found, TServiceRunState::StopPending, 4711};
  const TServiceStateResult unknown{TServiceQueryStatus::AccessDenied, TServiceRunState::Stopped, 0};
  const String applied = String(kApplied) + kNoneChanged;
  const struct {
    const char* Name;
    std::vector<String> Args;
    std::vector<TServiceStateResult> States;
    TServiceControlResult Answer;
    bool Records;
    int Status;
    size_t Sends;
    String Out;  // after the line naming the file
    String Err;
  } cases[] = {
      {"add, running", kAdd, {kRunning}, kSent, true, 0, 1, applied, u""},
      {"add-auto, running", {u"add-auto", u"--com", u"6"}, {kRunning}, kSent, true, 0, 1, applied, u""},
      {"remove, running", {u"remove", u"--com", u"3"}, {kRunning}, kSent, true, 0, 1, applied, u""},
      {"add-auto --no-apply, running",
       {u"add-auto", u"--no-apply", u"--com", u"6"},
       {kRunning},
       kSent,
       true,
       0,
       0,
       u"Изменения вступят в силу при следующем запуске службы или по команде tovrikcfg apply.\n",
       u""},
      {"remove, stopped", {u"remove", u"--com", u"3"}, {kStopped}, kSent, true, 0, 0, kAtNextStart, u""},
      {"remove, stopping", {u"remove", u"--com", u"3"}, {stopping}, kSent, true, 0, 0, kAtNextStart, u""},
      {"add, stopped since it was asked",
       kAdd,
       {kRunning},
       {TServiceControlStatus::NotRunning, u"Служба не запущена."},
       true,
       0,
       1,
       kAtNextStart,
       u""},
      // Its state unknown, the send itself tells, and the record names the process.
      {"add, the state not told", kAdd, {unknown}, kSent, true, 0, 1, applied, u""},
      {"add, taken but never recorded",
       kAdd,
       {kRunning},
       kSent,
       false,
       3,
       1,
       u"",
       kCouldNotConfirm + String(u"служба не записала исход применения в файл состояния ") + StateFile() + u" за 60 с" +
           kSeeStatus},
      {"add, access denied",
       kAdd,
       {kRunning},
       {TServiceControlStatus::AccessDenied, u"Отказано в доступе."},
       true,
       1,
       1,
       u"",
       kNotApplied + String(kAdminNeeded) + kHowToApply},
      {"add, starting and then running",
       kAdd,
       {kStarting, kStarting, kStarting, kRunning},
       kSent,
       true,
       0,
       1,
       kWaitsForTheStart + applied,
       u""},
      {"add, starting for ever",
       kAdd,
       {kStarting},
       kSent,
       true,
       1,
       0,
       kWaitsForTheStart,
       kNotApplied + String(u"служба tovrikservice не запустилась за 120 с, команда ей не отправлена") + kHowToApply},
      {"remove, the service manager failed",
       {u"remove", u"--com", u"3"},
       {kRunning},
       {TServiceControlStatus::Unavailable, u"Сервер RPC недоступен."},
       true,
       1,
       1,
       u"",
       kNotApplied + String(u"диспетчер служб: Сервер RPC недоступен.") + kHowToApply},
      {"remove, uninstalled since",
       {u"remove", u"--com", u"3"},
       {kRunning},
       {TServiceControlStatus::NotInstalled, u"Указанная служба не установлена."},
       true,
       1,
       1,
       u"",
       kNotApplied + String(u"служба tovrikservice не установлена") + kHowToApply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FDir.Write(kServiceFile, kTwoRegisters);
    Restart();
    FService.States = c.States;
    FService.Answer = c.Answer;
    FService.Records = c.Records;
    EXPECT_EQ(Run(c.Args), c.Status) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_EQ(FService.SentTo, std::vector<String>(c.Sends, u"tovrikservice"));
    EXPECT_EQ(AfterWritten(FDir.File(kServiceFile)), c.Out);
    EXPECT_EQ(FOut.ErrText, c.Err);
    EXPECT_NE(FDir.Read(kServiceFile), kTwoRegisters);
    EXPECT_EQ(FDir.Read(std::string(kServiceFile) + ".bak"), kTwoRegisters);
  }
}

// A file named by --file is the service's only when it is the one beside its
// executable, however it is spelt; another file, or no service, is left to be.
TEST_F(TCfgApply, FileNamedOnTheCommandLine) {
  const String installed = FDir.File(kServiceFile);
  const String applied = String(kApplied) + kNoneChanged;
  const struct {
    const char* Name;
    String File;
    TServiceQueryStatus Installed;
    size_t Sends;
    String Out;
  } cases[] = {
      {"the service's file", installed, TServiceQueryStatus::Found, 1, applied},
      {"the service's file by another way", FDir.File("svc") + u"/../" + String(u"svc\\tovriksvc.ini"),
       TServiceQueryStatus::Found, 1, applied},
      {"another file", FDir.File("other.ini"), TServiceQueryStatus::Found, 0,
       u"Служба tovrikservice читает другой файл (" + installed + u"), к ней изменения не применяются.\n"},
      {"no service installed", FDir.File("other.ini"), TServiceQueryStatus::NotInstalled, 0, kAtNextStart},
      {"no service manager", FDir.File("other.ini"), TServiceQueryStatus::Unavailable, 0, kAtNextStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FDir.Write(kServiceFile, kTwoRegisters);
    FDir.Write("other.ini", kTwoRegisters);
    Restart();
    FManager.Answer.Status = c.Installed;
    std::vector<String> args = {u"--file", c.File};
    args.insert(args.end(), kAdd.begin(), kAdd.end());
    EXPECT_EQ(Run(args), 0) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_EQ(FService.SentTo.size(), c.Sends);
    EXPECT_EQ(AfterWritten(c.File), c.Out);
    EXPECT_EQ(FOut.ErrText, u"");
  }
}

#ifdef _WIN32
// Windows names one file whatever the letters' case.
TEST_F(TCfgApply, FileNamedInOtherLetterCase) {
  const String file = FDir.File("SVC\\TovrikSvc.INI");
  std::vector<String> args = {u"--file", file};
  args.insert(args.end(), kAdd.begin(), kAdd.end());
  EXPECT_EQ(Run(args), 0) << Utf16ToUtf8(FOut.ErrText);
  EXPECT_EQ(FService.SentTo.size(), 1u);
  EXPECT_EQ(AfterWritten(file), String(kApplied) + kNoneChanged);
}
#endif

// A refused change writes nothing, so there is nothing to tell the service.
TEST_F(TCfgApply, RefusedChangeIsNotSent) {
  EXPECT_EQ(Run({u"add-auto", u"--com", u"3"}), 1);
  EXPECT_TRUE(FService.SentTo.empty());
  EXPECT_EQ(FDir.Read(kServiceFile), kTwoRegisters);
  EXPECT_EQ(FOut.OutText, u"");
}

// A change that would reach the running service at once is refused, the file
// unchanged, when check finds faults in the file; --force makes it and sends
// it, --no-apply makes it without sending, and a stopped service is sent
// nothing, so the change is made as before.
TEST_F(TCfgApply, ChangeOnAFileCheckFindsFaultsIn) {
  const String refusal =
      u"Файл настроек не изменён: проверка нашла в нём ошибки, а изменение сразу применилось бы к "
      u"работающей службе:\n" +
      String(kNoBracketProblem) +
      u"Исправьте их (подробно: tovrikcfg check) или укажите --force; с --no-apply изменение будет "
      u"записано без применения\n";
  const struct {
    const char* Name;
    std::vector<String> Options;
    TServiceStateResult State;
    int Status;
    bool Written;
    size_t Sends;
  } cases[] = {
      {"running", {}, kRunning, 1, false, 0},
      {"starting", {}, kStarting, 1, false, 0},
      {"running, --force", {u"--force"}, kRunning, 0, true, 1},
      {"running, --no-apply", {u"--no-apply"}, kRunning, 0, true, 0},
      {"stopped", {}, kStopped, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FDir.Write(kServiceFile, kHeaderWithoutBracket);
    std::filesystem::remove(FDir.Path(std::string(kServiceFile) + ".bak"));
    Restart();
    FService.States = {c.State};
    std::vector<String> args = {u"remove", u"--com", u"3"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    EXPECT_EQ(Run(args), c.Status) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_EQ(FService.SentTo.size(), c.Sends);
    EXPECT_EQ(FDir.Read(kServiceFile) != kHeaderWithoutBracket, c.Written);
    if (c.Written) {
      EXPECT_EQ(FOut.ErrText.find(u"Файл настроек не изменён"), String::npos) << Utf16ToUtf8(FOut.ErrText);
    } else {
      EXPECT_EQ(FOut.ErrText, refusal);
      EXPECT_EQ(FOut.OutText, u"");
    }
  }
}

// The command alone: the file is checked, the control sent to a running
// service, and 0 only when the service recorded the apply without a failure;
// the file is never touched.
TEST_F(TCfgApply, ApplyCommand) {
  const TServiceStateResult unknown{TServiceQueryStatus::Unavailable, TServiceRunState::Stopped, 0};
  const char16_t* notInstalled = u"Служба tovrikservice не установлена: применять изменения некому\n";
  TApplyOutcome changed, addedAndRemoved, refused, failed;
  changed.Changed = {3};
  addedAndRemoved.Added = {5, 6};
  addedAndRemoved.Removed = {4};
  refused.Refused = u"COM4: TCPPort 7777 занят COM3";
  failed.Added = {5};
  failed.Failed = u"COM5: не удалось создать поток";
  const struct {
    const char* Name;
    TServiceStateResult State;
    TServiceControlResult Answer;
    TApplyOutcome Outcome;
    int Status;
    size_t Sends;
    String Out;
    String Err;
  } cases[] = {
      {"a register changed", kRunning, kSent, changed, 0, 1, kApplied + String(u"  изменены и перезапущены: COM3\n"),
       u""},
      {"registers added and removed", kRunning, kSent, addedAndRemoved, 0, 1,
       kApplied + String(u"  добавлены: COM5, COM6\n  удалены: COM4\n"), u""},
      {"nothing to change", kRunning, kSent, {}, 0, 1, String(kApplied) + kNoneChanged, u""},
      {"refused by the service", kRunning, kSent, refused, 1, 1, u"",
       u"Служба не применила файл настроек: COM4: TCPPort 7777 занят COM3\nСвязь с кассами работает по прежним "
       u"настройкам.\n"},
      {"a register failed", kRunning, kSent, failed, 1, 1, kApplied + String(u"  добавлены: COM5\n"),
       u"Не удалось запустить устройства: COM5: не удалось создать поток\n"},
      {"the state not told", unknown, kSent, changed, 0, 1, kApplied + String(u"  изменены и перезапущены: COM3\n"),
       u""},
      {"stopped", kStopped, kSent, {}, 1, 0, u"", kNotRunning},
      {"stopped since it was asked", kRunning, {TServiceControlStatus::NotRunning, u"x"}, {}, 1, 1, u"", kNotRunning},
      {"not installed",
       {TServiceQueryStatus::NotInstalled, TServiceRunState::Stopped, 0},
       kSent,
       {},
       1,
       0,
       u"",
       notInstalled},
      {"not installed, told by the send",
       unknown,
       {TServiceControlStatus::NotInstalled, u"x"},
       {},
       1,
       1,
       u"",
       notInstalled},
      {"access denied",
       kRunning,
       {TServiceControlStatus::AccessDenied, u"Отказано в доступе."},
       {},
       1,
       1,
       u"",
       u"Изменения не применены к службе tovrikservice: " + String(kAdminNeeded) + u"\n"},
      // POSIX: no service manager and no message of its own.
      {"no service manager",
       unknown,
       {TServiceControlStatus::Unavailable, String()},
       {},
       1,
       1,
       u"",
       u"Изменения не применены к службе tovrikservice: диспетчер служб недоступен\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    FService.States = {c.State};
    FService.Answer = c.Answer;
    FService.Outcome = c.Outcome;
    EXPECT_EQ(Run({u"apply"}), c.Status);
    EXPECT_EQ(FService.SentTo, std::vector<String>(c.Sends, u"tovrikservice"));
    EXPECT_EQ(FOut.OutText, c.Out);
    EXPECT_EQ(FOut.ErrText, c.Err);
    EXPECT_EQ(FDir.Read(kServiceFile), kTwoRegisters);
    EXPECT_FALSE(FDir.Exists(std::string(kServiceFile) + ".bak"));
  }
}

// Sent, but the apply not seen: exit 3, the reason, and never the word that
// it was applied. A service that cannot record it (an older version) is not
// waited for; one that stopped or went to another process is waited for no
// longer; one that never records it, 60 s.
TEST_F(TCfgApply, ApplyNotConfirmed) {
  const TServiceStateResult restarted{TServiceQueryStatus::Found, TServiceRunState::Running, 4800};
  const struct {
    const char* Name;
    std::function<void(TFakeService&, TScratchFolder&)> Change;
    String Reason;
    int64_t Waited;  // ms of the fake clock
  } cases[] = {
      {"never recorded", [](TFakeService& AService, TScratchFolder&) { AService.Records = false; },
       u"служба не записала исход применения в файл состояния " + StateFile() + u" за 60 с", 60000},
      {"no state file",
       [](TFakeService& AService, TScratchFolder& ADir) {
         AService.Records = false;
         std::filesystem::remove(ADir.Path(kStateFile));
       },
       u"файла состояния службы " + StateFile() + u" нет", 60000},
      {"an older service, its times local",
       [](TFakeService& AService, TScratchFolder&) {
         AService.Record.Written = u"16.12.2026 08:00:59.500";
         AService.Record.LastApply.Serial = 0;
         AService.Write();
       },
       u"служба прежней версии не записывает, применила ли она файл", 0},
      {"stopped meanwhile",
       [](TFakeService& AService, TScratchFolder&) {
         AService.Records = false;
         AService.States = {kRunning, kRunning, kStopped};
       },
       u"служба остановилась", 250},
      {"restarted meanwhile",
       [restarted](TFakeService& AService, TScratchFolder&) {
         AService.Records = false;
         AService.States = {kRunning, restarted};
       },
       u"служба перезапущена: её выполняет процесс 4800 вместо 4711", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    c.Change(FService, FDir);
    EXPECT_EQ(Run({u"apply"}), kNotConfirmed);
    EXPECT_EQ(FService.SentTo.size(), 1u);
    EXPECT_EQ(FOut.OutText, u"");
    EXPECT_EQ(FOut.ErrText, kCouldNotConfirm + c.Reason + kSeeStatus);
    EXPECT_GE(FService.Now, c.Waited);
    EXPECT_LT(FService.Now, c.Waited + 1000);
  }
}

// Only an apply after the control counts: the start's own (serial 1, in a
// record not yet written when the control went) does not; the current
// process's next does, whatever an earlier process's record said.
TEST_F(TCfgApply, OnlyTheApplyAfterTheControlCounts) {
  const struct {
    const char* Name;
    uint32_t ProcessBefore;  // 0: no record before the control
    int32_t SerialBefore;
    int32_t SerialRecorded;  // what the current process records after it
    int Status;
  } cases[] = {
      {"no record yet, then the start's", 0, 0, 1, 3},
      {"an earlier process's record, then this control's", 4700, 9, 2, 0},
      {"the current process's record, then the next", 4711, 5, 6, 0},
      {"the current process's record, unchanged", 4711, 5, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    if (c.ProcessBefore == 0) {
      std::filesystem::remove(FDir.Path(kStateFile));
    } else {
      FService.Record.ProcessId = c.ProcessBefore;
      FService.Record.LastApply.Serial = c.SerialBefore;
      FService.Write();
    }
    FService.Record.ProcessId = 4711;
    FService.Record.LastApply.Serial = c.SerialRecorded - 1;
    FService.RecordsAfterMs = 1500;
    EXPECT_EQ(Run({u"apply"}), c.Status) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_GE(FService.Now, c.Status == 0 ? 1500 : kConfirmWaitMs);
    EXPECT_LT(FService.Now, (c.Status == 0 ? 1500 : kConfirmWaitMs) + kPollMs);
  }
}

// A start under way is waited for, at most 120 s, with a line that says so;
// the control goes only once the service runs. A start that ends stopped, or
// whose process has gone, sends nothing.
TEST_F(TCfgApply, ApplyWaitsForAStartUnderWay) {
  const struct {
    const char* Name;
    std::vector<TServiceStateResult> States;
    TProcessLiveness Process;
    int Status;
    size_t Sends;
    String Out;
    String Err;
  } cases[] = {
      {"runs after a second",
       {kStarting, kStarting, kStarting, kStarting, kStarting, kRunning},
       TProcessLiveness::Running,
       0,
       1,
       kWaitsForTheStart + String(kApplied) + kNoneChanged,
       u""},
      {"still starting after 120 s",
       {kStarting},
       TProcessLiveness::Running,
       1,
       0,
       kWaitsForTheStart,
       u"Изменения не применены к службе tovrikservice: служба tovrikservice не запустилась за 120 с, команда ей не "
       u"отправлена\n"},
      {"the start failed",
       {kStarting, kStarting, kStopped},
       TProcessLiveness::Running,
       1,
       0,
       kWaitsForTheStart,
       kNotRunning},
      {"its process gone",
       {kStarting},
       TProcessLiveness::Ended,
       1,
       0,
       kWaitsForTheStart,
       u"Изменения не применены к службе tovrikservice: процесса службы 4711 нет: служба завершилась сбоем, хотя "
       u"диспетчер служб считает её работающей; команда ей не отправлена\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    FService.States = c.States;
    FService.Process = c.Process;
    EXPECT_EQ(Run({u"apply"}), c.Status);
    EXPECT_EQ(FService.SentTo.size(), c.Sends);
    EXPECT_EQ(FOut.OutText, c.Out);
    EXPECT_EQ(FOut.ErrText, c.Err);
    // Sent only once the service ran: after the answers that it starts.
    if (c.Sends != 0) {
      EXPECT_EQ(FService.SentAt.front(), int64_t{kPollMs} * static_cast<int64_t>(c.States.size() - 1));
    }
  }
  // The bound: 120 s, not a poll more.
  Restart();
  FService.States = {kStarting};
  Run({u"apply"});
  EXPECT_GE(FService.Now, kStartWaitMs);
  EXPECT_LT(FService.Now, kStartWaitMs + kPollMs + 1);
}

// The process the service manager names has ended (under Wine after a kill):
// nothing is sent to a service that is not there.
TEST_F(TCfgApply, ApplyToAServiceWhoseProcessEnded) {
  FService.Process = TProcessLiveness::Ended;
  EXPECT_EQ(Run({u"apply"}), 1);
  EXPECT_TRUE(FService.SentTo.empty());
  EXPECT_EQ(FOut.ErrText,
            u"Изменения не применены к службе tovrikservice: процесса службы 4711 нет: служба завершилась сбоем, хотя "
            u"диспетчер служб считает её работающей; команда ей не отправлена\n");
}

// apply checks the file as check does: one that check refuses is not sent
// unless --force, which sends it with the problems as a warning; a missing
// file is never sent.
TEST_F(TCfgApply, ApplyChecksTheFileFirst) {
  const String file = FDir.File(kServiceFile);
  const String missing =
      u"Изменения не применены к службе tovrikservice: файл настроек " + file + u" не найден, применять нечего\n";
  const struct {
    const char* Name;
    const char* Bytes;  // null: no file
    bool Force;
    int Status;
    size_t Sends;
    String Out;
    String Err;
  } cases[] = {
      {"a header without its bracket", kHeaderWithoutBracket, false, 1, 0, u"",
       u"Файл настроек " + file + u" не отправлен службе: проверка нашла в нём ошибки:\n" + kNoBracketProblem +
           u"Исправьте их (подробно: tovrikcfg check) или, чтобы применить файл как есть, укажите --force\n"},
      {"a header without its bracket, --force", kHeaderWithoutBracket, true, 0, 1, String(kApplied) + kNoneChanged,
       u"Предупреждение: файл настроек применяется как есть (--force), хотя проверка нашла в нём ошибки:\n" +
           String(kNoBracketProblem)},
      {"a skipped section", "[COM3]\r\nTCPPort=7777\r\n", false, 1, 0, u"",
       u"Файл настроек " + file + u" не отправлен службе: проверка нашла в нём ошибки:\n" +
           u"  [COM3] пропущена: нет ключа TCPPortKKT\n" +
           u"Исправьте их (подробно: tovrikcfg check) или, чтобы применить файл как есть, укажите --force\n"},
      {"no file", nullptr, false, 1, 0, u"", missing},
      {"no file, --force", nullptr, true, 1, 0, u"", missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Bytes != nullptr)
      FDir.Write(kServiceFile, c.Bytes);
    else
      std::filesystem::remove(FDir.Path(kServiceFile));
    Restart();
    std::vector<String> args = {u"apply"};
    if (c.Force) args.push_back(u"--force");
    EXPECT_EQ(Run(args), c.Status);
    EXPECT_EQ(FService.SentTo.size(), c.Sends);
    EXPECT_EQ(FOut.OutText, c.Out);
    EXPECT_EQ(FOut.ErrText, c.Err);
    EXPECT_EQ(FDir.Exists(kServiceFile), c.Bytes != nullptr);
  }
}

// The system's manager knows no such service; POSIX has none at all. This
// process runs.
TEST(CfgSystemServiceControl, NoSuchService) {
  const String name = u"tovrik_no_such_service_x";
  const TServiceControlResult sent = SystemServiceControl().SendParamChange(name);
  const TServiceStateResult state = SystemServiceControl().QueryState(name);
#ifdef _WIN32
  EXPECT_EQ(sent.Status, TServiceControlStatus::NotInstalled);
  EXPECT_FALSE(sent.Error.empty());
  EXPECT_EQ(state.Status, TServiceQueryStatus::NotInstalled);
#else
  EXPECT_EQ(sent.Status, TServiceControlStatus::Unavailable);
  EXPECT_EQ(sent.Error, u"");
  EXPECT_EQ(state.Status, TServiceQueryStatus::Unavailable);
#endif
  EXPECT_EQ(SystemServiceControl().ProcessLiveness(platform::CurrentProcessId()), TProcessLiveness::Running);
}

}  // namespace
