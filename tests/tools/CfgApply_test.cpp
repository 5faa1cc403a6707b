// tovrikcfg tells the running service of a change to its own file, with the
// service manager of the test's choosing: sent, left alone, stopped, refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CfgProgram.h"
#include "CfgServiceControl.h"
#include "support/ScratchFolder.h"

namespace {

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

// Answers as told and counts what it was asked, by service name.
class TFakeControl : public TServiceControl {
 public:
  TServiceStateResult State{TServiceQueryStatus::Found, TServiceRunState::Running, 4711};
  TServiceControlResult Answer{TServiceControlStatus::Sent, String()};
  mutable std::vector<String> StatesAsked, SentTo;

  TServiceStateResult QueryState(const String& AServiceName) const override {
    StatesAsked.push_back(AServiceName);
    return State;
  }
  TServiceControlResult SendParamChange(const String& AServiceName) const override {
    SentTo.push_back(AServiceName);
    return Answer;
  }
};

const char kTwoRegisters[] =
    "[settings]\r\nLog=1\r\n"
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.3.1\r\nIPKKT=10.0.3.2\r\nDNS=8.8.8.8\r\n"
    "[COM4]\r\nTCPPort=7779\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.4.1\r\nIPKKT=10.0.4.2\r\nDNS=8.8.8.8\r\n";

// The service's folder "svc": on POSIX "svc\tovriksvc.ini" is one name in the
// scratch folder, which the Windows path the manager records names as well.
const char kServiceFile[] = "svc\\tovriksvc.ini";

const char16_t kApplied[] = u"Изменения применены к работающей службе.\n";
const char16_t kAtNextStart[] = u"Служба прочитает его при следующем запуске.\n";
const char16_t kNotApplied[] = u"Файл сохранён, но изменения не применены к работающей службе: ";
const char16_t kHowToApply[] = u"\nПрименить их: tovrikcfg apply (или перезапустите службу)\n";
const char16_t kAdminNeeded[] =
    u"нет прав на управление службой tovrikservice: запустите tovrikcfg от имени администратора";

const std::vector<String> kAdd = {u"add",  u"--com",    u"5",        u"--tcp-port", u"9000",
                                  u"--ip", u"10.0.5.1", u"--ip-kkt", u"10.0.5.2"};

class TCfgApply : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(FDir.Path("svc"));
    FDir.Write(kServiceFile, kTwoRegisters);
    // Installation records the path in double quotes when it holds a blank.
    FManager.Answer = {TServiceQueryStatus::Found, u"\"" + FDir.File("svc\\tovriksvc.exe") + u"\""};
  }
  int Run(const std::vector<String>& AArgs) { return RunTovrikCfg(AArgs, FOut, FManager, FControl); }
  // What follows the line that names the file written.
  String AfterWritten(const String& AFile) const {
    const String line = u"Файл записан: " + AFile + u"\n";
    const size_t at = FOut.OutText.find(line);
    return at == String::npos ? u"(no such line) " + FOut.OutText : FOut.OutText.substr(at + line.size());
  }

  TScratchFolder FDir;
  TFakeManager FManager;
  TFakeControl FControl;
  TRecordingOutput FOut;
};

// Each change to the service's own file, the service in each state: the file
// is saved whatever the service answers, and only a failed send exits 1.
TEST_F(TCfgApply, ChangeToTheServicesOwnFile) {
  const TServiceStateResult running{TServiceQueryStatus::Found, TServiceRunState::Running, 4711};
  const TServiceStateResult starting{TServiceQueryStatus::Found, TServiceRunState::StartPending, 4711};
  const TServiceStateResult stopped{TServiceQueryStatus::Found, TServiceRunState::Stopped, 0};
  const TServiceStateResult stopping{TServiceQueryStatus::Found, TServiceRunState::StopPending, 4711};
  const TServiceStateResult unknown{TServiceQueryStatus::AccessDenied, TServiceRunState::Stopped, 0};
  const TServiceControlResult sent{TServiceControlStatus::Sent, String()};
  const struct {
    const char* Name;
    std::vector<String> Args;
    TServiceStateResult State;
    TServiceControlResult Answer;
    int Status;
    size_t Sends;
    String Out;  // after the line naming the file
    String Err;
  } cases[] = {
      {"add, running", kAdd, running, sent, 0, 1, kApplied, u""},
      {"add-auto, running", {u"add-auto", u"--com", u"6"}, running, sent, 0, 1, kApplied, u""},
      {"remove, running", {u"remove", u"--com", u"3"}, running, sent, 0, 1, kApplied, u""},
      {"add-auto --no-apply, running",
       {u"add-auto", u"--no-apply", u"--com", u"6"},
       running,
       sent,
       0,
       0,
       u"Изменения вступят в силу при следующем запуске службы или по команде tovrikcfg apply.\n",
       u""},
      {"remove, stopped", {u"remove", u"--com", u"3"}, stopped, sent, 0, 0, kAtNextStart, u""},
      {"remove, stopping", {u"remove", u"--com", u"3"}, stopping, sent, 0, 0, kAtNextStart, u""},
      {"add, stopped since it was asked",
       kAdd,
       running,
       {TServiceControlStatus::NotRunning, u"Служба не запущена."},
       0,
       1,
       kAtNextStart,
       u""},
      // Its state unknown, the send itself tells.
      {"add, the state not told", kAdd, unknown, sent, 0, 1, kApplied, u""},
      {"add, access denied",
       kAdd,
       running,
       {TServiceControlStatus::AccessDenied, u"Отказано в доступе."},
       1,
       1,
       u"",
       kNotApplied + String(kAdminNeeded) + kHowToApply},
      {"add, starting",
       kAdd,
       starting,
       {TServiceControlStatus::NotAccepted, u"Служба в настоящее время не может принимать команды."},
       1,
       1,
       u"",
       kNotApplied + String(u"служба не приняла команду: Служба в настоящее время не может принимать команды.") +
           kHowToApply},
      {"remove, the service manager failed",
       {u"remove", u"--com", u"3"},
       running,
       {TServiceControlStatus::Unavailable, u"Сервер RPC недоступен."},
       1,
       1,
       u"",
       kNotApplied + String(u"диспетчер служб: Сервер RPC недоступен.") + kHowToApply},
      {"remove, uninstalled since",
       {u"remove", u"--com", u"3"},
       running,
       {TServiceControlStatus::NotInstalled, u"Указанная служба не установлена."},
       1,
       1,
       u"",
       kNotApplied + String(u"служба tovrikservice не установлена") + kHowToApply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FDir.Write(kServiceFile, kTwoRegisters);
    FOut = TRecordingOutput();
    FControl = TFakeControl();
    FControl.State = c.State;
    FControl.Answer = c.Answer;
    EXPECT_EQ(Run(c.Args), c.Status) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_EQ(FControl.SentTo, std::vector<String>(c.Sends, u"tovrikservice"));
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
  const struct {
    const char* Name;
    String File;
    TServiceQueryStatus Installed;
    size_t Sends;
    String Out;
  } cases[] = {
      {"the service's file", installed, TServiceQueryStatus::Found, 1, kApplied},
      {"the service's file by another way", FDir.File("svc") + u"/../" + String(u"svc\\tovriksvc.ini"),
       TServiceQueryStatus::Found, 1, kApplied},
      {"another file", FDir.File("other.ini"), TServiceQueryStatus::Found, 0,
       u"Служба tovrikservice читает другой файл (" + installed + u"), к ней изменения не применяются.\n"},
      {"no service installed", FDir.File("other.ini"), TServiceQueryStatus::NotInstalled, 0, kAtNextStart},
      {"no service manager", FDir.File("other.ini"), TServiceQueryStatus::Unavailable, 0, kAtNextStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FDir.Write(kServiceFile, kTwoRegisters);
    FDir.Write("other.ini", kTwoRegisters);
    FOut = TRecordingOutput();
    FControl = TFakeControl();
    FManager.Answer.Status = c.Installed;
    std::vector<String> args = {u"--file", c.File};
    args.insert(args.end(), kAdd.begin(), kAdd.end());
    EXPECT_EQ(Run(args), 0) << Utf16ToUtf8(FOut.ErrText);
    EXPECT_EQ(FControl.SentTo.size(), c.Sends);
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
  EXPECT_EQ(FControl.SentTo.size(), 1u);
  EXPECT_EQ(AfterWritten(file), kApplied);
}
#endif

// A refused change writes nothing, so there is nothing to tell the service.
TEST_F(TCfgApply, RefusedChangeIsNotSent) {
  EXPECT_EQ(Run({u"add-auto", u"--com", u"3"}), 1);
  EXPECT_TRUE(FControl.SentTo.empty());
  EXPECT_EQ(FDir.Read(kServiceFile), kTwoRegisters);
  EXPECT_EQ(FOut.OutText, u"");
}

// The command alone: 0 only when the service took the control; the file is not touched.
TEST_F(TCfgApply, ApplyCommand) {
  const TServiceStateResult running{TServiceQueryStatus::Found, TServiceRunState::Running, 4711};
  const TServiceStateResult unknown{TServiceQueryStatus::Unavailable, TServiceRunState::Stopped, 0};
  const TServiceControlResult sent{TServiceControlStatus::Sent, String()};
  const char16_t* notRunning =
      u"Служба tovrikservice не работает: файл настроек она прочитает при запуске (sc start tovrikservice)\n";
  const char16_t* notInstalled = u"Служба tovrikservice не установлена: применять изменения некому\n";
  const struct {
    const char* Name;
    TServiceStateResult State;
    TServiceControlResult Answer;
    int Status;
    size_t Sends;
    String Out;
    String Err;
  } cases[] = {
      {"running", running, sent, 0, 1, kApplied, u""},
      {"the state not told", unknown, sent, 0, 1, kApplied, u""},
      {"stopped", {TServiceQueryStatus::Found, TServiceRunState::Stopped, 0}, sent, 1, 0, u"", notRunning},
      {"stopped since it was asked", running, {TServiceControlStatus::NotRunning, u"x"}, 1, 1, u"", notRunning},
      {"not installed",
       {TServiceQueryStatus::NotInstalled, TServiceRunState::Stopped, 0},
       sent,
       1,
       0,
       u"",
       notInstalled},
      {"not installed, told by the send",
       unknown,
       {TServiceControlStatus::NotInstalled, u"x"},
       1,
       1,
       u"",
       notInstalled},
      {"access denied",
       running,
       {TServiceControlStatus::AccessDenied, u"Отказано в доступе."},
       1,
       1,
       u"",
       u"Изменения не применены к службе tovrikservice: " + String(kAdminNeeded) + u"\n"},
      // POSIX: no service manager and no message of its own.
      {"no service manager",
       unknown,
       {TServiceControlStatus::Unavailable, String()},
       1,
       1,
       u"",
       u"Изменения не применены к службе tovrikservice: диспетчер служб недоступен\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FOut = TRecordingOutput();
    FControl = TFakeControl();
    FControl.State = c.State;
    FControl.Answer = c.Answer;
    EXPECT_EQ(Run({u"apply"}), c.Status);
    EXPECT_EQ(FControl.StatesAsked, std::vector<String>{u"tovrikservice"});
    EXPECT_EQ(FControl.SentTo, std::vector<String>(c.Sends, u"tovrikservice"));
    EXPECT_EQ(FOut.OutText, c.Out);
    EXPECT_EQ(FOut.ErrText, c.Err);
    EXPECT_EQ(FDir.Read(kServiceFile), kTwoRegisters);
    EXPECT_FALSE(FDir.Exists(std::string(kServiceFile) + ".bak"));
  }
}

// The system's manager knows no such service; POSIX has none at all.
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
}

}  // namespace
