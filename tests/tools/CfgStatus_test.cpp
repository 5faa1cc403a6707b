#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CfgStatus.h"
#include "StatusReport.h"
#include "StatusRows.h"
#include "StartLog.h"
#include "StartLogOutcomes.h"
#include "settings/PPPServiceSettings.h"
#include "support/ScratchFolder.h"

namespace {

class TRecordingOutput : public TCfgOutput {
 public:
  void Out(const String& AText) override { OutText += AText; }
  void Err(const String& AText) override { ErrText += AText; }
  String OutText, ErrText;
};

// Log lines as the service writes them: time, thread, tag, text, CR LF, in the
// system's ANSI code page.
struct TLog {
  std::string Bytes;
  int Millisecond = 0;
  TLog& Line(int AThread, const String& AText, const char* ATag = "[DEBUG] ") {
    char head[64];
    std::snprintf(head, sizeof head, "[16.12.2026 08:00:%.2d.%.3d] [%.8d] %s", Millisecond / 1000 % 60,
                  Millisecond % 1000, AThread, ATag);
    Millisecond += 10;
    Bytes += platform::ToAnsi(AsciiToString(head) + AText + u"\r\n");
    return *this;
  }
  TLog& Banner(const String& ATitle) {
    const String rule(61, u'=');
    return Line(1, rule).Line(1, ATitle).Line(1, rule);
  }
  TLog& Start() { return Banner(u"  Запуск службы").Line(1, u"version 1.0.0.1"); }
  TLog& Stop() { return Banner(u"  Остановка службы"); }
  TLog& Register(int ACom) {
    Line(1, u"TPPPServiceV2 Starting varnok on COM" + IntToString(ACom));
    return Line(1, u"TPPPServiceV2   TCP Port = 7777");
  }
  TLog& Header() {
    Line(1, String(60, u'-'), "");
    return Line(1, u"OS info: ", "");
  }
};

String Document(int ACom) {
  return u"{\"handle_signals\":false,\"resender\":{\"host\":\"localhost\",\"port\":7777,\"remote_port\":7778,"
         u"\"socks_port\":1080},\"transport\":{\"type\":\"serial\",\"path\":\"COM" +
         IntToString(ACom) + u"\"},\"ppp\":{\"our_ip\":\"b\",\"peer_ip\":\"a\",\"peer_dns\":\"8.8.8.8\"}}";
}

TEST(StartLog, OutcomeOfEachRegisterAfterTheLastBanner) {
  struct TCase {
    const char* Name;
    std::function<void(TLog&)> Write;
    std::string Outcomes;
  };
  const TCase cases[] = {
      {"two links up",
       [](TLog& ALog) { ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started"); },
       "COM3=started COM4=started"},
      {"the earlier start does not count",
       [](TLog& ALog) {
         ALog.Start()
             .Register(3)
             .Line(20, u"Thread started")
             .Line(20, u"varnok initialization error: ")
             .Line(20, Document(3));
         ALog.Start().Register(3).Line(30, u"Thread started");
       },
       "COM3=started"},
      {"one register refused",
       [](TLog& ALog) {
         ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4)).Line(1, u"TPPPServiceV2 Thread stopped");
       },
       "COM3=started COM4=refused"},
      // The second register's thread got going first: the refused document names its register.
      {"threads out of order",
       [](TLog& ALog) {
         ALog.Start().Register(3).Register(4).Line(21, u"Thread started").Line(20, u"Thread started");
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4));
       },
       "COM3=started COM4=refused"},
      {"run errors",
       [](TLog& ALog) {
         ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
         ALog.Line(21, u"varnok run error -5").Line(21, u"varnok run error -7");
       },
       "COM3=started COM4=run-errors"},
      {"thread not yet seen", [](TLog& ALog) { ALog.Start().Register(3).Line(20, u"Thread started").Register(4); },
       "COM3=started COM4=starting"},
      {"stopped",
       [](TLog& ALog) {
         ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4));
         ALog.Stop()
             .Line(1, u"TPPPServiceV2 Stopping PPPService on COM3")
             .Line(1, u"TPPPServiceV2 release service context");
       },
       "COM3=stopped COM4=refused"},
      // A new file starts with its header block, which has no tags.
      {"header lines", [](TLog& ALog) { ALog.Header().Start().Register(-2).Line(20, u"Thread started"); },
       "COM-2=started"},
  };
  for (const TCase& c : cases) {
    TLog log;
    log.Header();
    c.Write(log);
    const TLastStart start = ReadLastStart(log.Bytes);
    EXPECT_TRUE(start.Found) << c.Name;
    EXPECT_EQ(Outcomes(start), c.Outcomes) << c.Name;
  }
}

TEST(StartLog, WhatTheLinesCarry) {
  TLog log;
  log.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
  log.Line(21, u"varnok initialization error: ").Line(21, Document(4));
  log.Line(20, u"varnok run error -5").Line(20, u"varnok run error 3");
  const TLastStart start = ReadLastStart(log.Bytes);
  ASSERT_EQ(start.Registers.size(), 2u);
  EXPECT_EQ(start.Time, u"16.12.2026 08:00:00.010");
  EXPECT_EQ(start.Version, u"1.0.0.1");
  EXPECT_EQ(start.Registers[0].Thread, u"00000020");
  EXPECT_EQ(start.Registers[0].RunErrors, 2);
  EXPECT_EQ(start.Registers[0].LastRunError, u"varnok run error 3 (16.12.2026 08:00:00.130)");
  EXPECT_EQ(start.Registers[1].Document, Document(4));
  EXPECT_FALSE(start.StopBanner);
}

TEST(StartLog, LibraryNotLoaded) {
  TLog log;
  log.Start().Line(1, u"Loading C:\\t\\varnok.dll").Line(1, u"C:\\t\\varnok.dll file not exists");
  log.Line(1, u"LoadLibrary error: C:\\t\\varnok.dll", "[ERROR] ").Line(1, u"LoadLibrary error: not found", "[ERROR] ");
  const TLastStart start = ReadLastStart(log.Bytes);
  EXPECT_EQ(start.LibraryErrors,
            (std::vector<String>{u"LoadLibrary error: C:\\t\\varnok.dll", u"LoadLibrary error: not found"}));
  EXPECT_TRUE(start.Registers.empty());
}

TEST(StartLog, NoStartBanner) {
  const String rule(61, u'=');
  const struct {
    const char* Name;
    TLog Log;
  } cases[] = {
      {"empty", TLog()},
      {"only a stop", TLog().Stop().Line(1, u"Service Destroy")},
      {"the title without its rule", TLog().Line(1, String(61, u'-')).Line(1, u"  Запуск службы").Line(1, rule)},
      {"the title in another line", TLog().Line(1, rule).Line(1, u"x   Запуск службы").Line(1, rule)},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadLastStart(c.Log.Bytes).Found) << c.Name;
}

TEST(StartLog, LogLineParts) {
  TLogLine line;
  ASSERT_TRUE(ParseLogLine(u"[05.03.2025 07:08:09.045] [00004212] [ INFO] a b", line));
  EXPECT_EQ(line.Time, u"05.03.2025 07:08:09.045");
  EXPECT_EQ(line.Thread, u"00004212");
  EXPECT_EQ(line.Tag, u"INFO");
  EXPECT_EQ(line.Text, u"a b");
  ASSERT_TRUE(ParseLogLine(u"[05.03.2025 07:08:09.045] [00004212] OS info: ", line));
  EXPECT_EQ(line.Tag, u"");
  EXPECT_EQ(line.Text, u"OS info: ");
  EXPECT_FALSE(ParseLogLine(u"no header", line));
  EXPECT_FALSE(ParseLogLine(u"[05.03.2025 07:08:09.045]", line));
}

TEST(ServiceLogPath, AsTheServiceNamesItsLog) {
  const char16_t* exe = u"C:\\Program Files\\Tovrik\\tovriksvc.exe";
  const struct {
    const char16_t* LogFile;
    const char16_t* Path;
  } cases[] = {
      {u"tovrikservice.log", u"C:\\Program Files\\Tovrik\\tovrikservice.log"},
      {u"D:\\logs\\t.log", u"D:\\logs\\t.log"},
      {u"C:t.log", u"C:t.log"},
      {u"", u"C:\\Program Files\\Tovrik\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceLogPath(exe, c.LogFile), c.Path) << Utf16ToUtf8(c.LogFile);
  EXPECT_EQ(ServiceLogPath(u"C:\\tovriksvc.exe", u"a.log"), u"C:\\a.log");
}

// Restart twice after a minute, then nothing for a day; failed starts count.
const platform::TServiceRecovery kDayRecovery{86400,
                                              {{platform::TRecoveryActionType::Restart, 60000},
                                               {platform::TRecoveryActionType::Restart, 60000},
                                               {platform::TRecoveryActionType::None, 0}},
                                              true};

// A service manager, settings file and log of the test's choosing.
class TFakeSources : public TStatusSources {
 public:
  platform::TServiceStateResult ServiceState{platform::TServiceQueryStatus::Found, platform::TServiceRunState::Running,
                                             4711};
  platform::TServiceQueryResult Binary{platform::TServiceQueryStatus::Found,
                                       u"\"C:\\Program Files\\Tovrik\\tovriksvc.exe\""};
  String SettingsFile;  // the file actually read
  std::string Log;
  bool LogExists = true;
  std::string Rotated;  // the newest rotated log, "<log>.1.log"
  bool RotatedExists = false;
  platform::TEventLogReadResult Event;
  platform::TServiceRecoveryResult RecoveryActions{platform::TServiceQueryStatus::Found, kDayRecovery};
  platform::TLocalTime LocalNow{2026, 12, 16, 8, 1, 0, 0};  // a minute after the lines of TLog
  TScratchFolder* Folder = nullptr;                         // where the settings file lies
  mutable std::vector<String> Asked;

  platform::TServiceStateResult State() const override { return ServiceState; }
  platform::TServiceQueryResult BinaryPath() const override { return Binary; }
  platform::TServiceRecoveryResult Recovery() const override { return RecoveryActions; }
  void ReadSettings(const String& APath, TPPPServiceSettings& ASettings,
                    TSettingsReadObserver* AObserver) const override {
    Asked.push_back(APath);
    ASettings.ReadFromFile(SettingsFile, AObserver);
  }
  std::unique_ptr<TLogBytes> OpenLog(const String& APath) const override {
    Asked.push_back(APath);
    const bool isRotated = APath.size() > 6 && APath.compare(APath.size() - 6, 6, u".1.log") == 0;
    if (isRotated ? !RotatedExists : !LogExists) return nullptr;
    return std::make_unique<TStringLogBytes>(isRotated ? Rotated : Log);
  }
  platform::TEventLogReadResult LastStartEvent() const override { return Event; }
  platform::TLocalTime Now() const override { return LocalNow; }
};

const char kTwoRegisters[] =
    "[settings]\r\nLog=1\r\n"
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.3.1\r\nIPKKT=10.0.3.2\r\nDNS=8.8.8.8\r\n"
    "[COM4]\r\nTCPPort=7779\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.4.1\r\nIPKKT=10.0.4.2\r\nDNS=8.8.8.8\r\n";

class TCfgStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    FSources = TFakeSources();
    FSources.Folder = &FDir;
    FDir.Write("tovriksvc.ini", kTwoRegisters);
    FSources.SettingsFile = FDir.File("tovriksvc.ini");
    TLog log;
    log.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
    FSources.Log = log.Bytes;
  }
  TScratchFolder FDir;
  TFakeSources FSources;
};

TEST_F(TCfgStatus, AskedForTheFilesBesideTheExecutable) {
  const TStatusFacts status = GatherStatus(FSources);
  EXPECT_EQ(status.Executable, u"C:\\Program Files\\Tovrik\\tovriksvc.exe");
  EXPECT_EQ(FSources.Asked, (std::vector<String>{u"C:\\Program Files\\Tovrik\\tovriksvc.ini",
                                                 u"C:\\Program Files\\Tovrik\\tovrikservice.log"}));
  EXPECT_TRUE(AllUp(status));
}

// Exit 0 only for a running service whose every register came up.
TEST_F(TCfgStatus, UpOnlyWhenRunningWithEveryRegisterUp) {
  const struct {
    const char* Name;
    std::function<void(TFakeSources&, TScratchFolder&)> Change;
    bool Up;
  } cases[] = {
      {"all up", [](TFakeSources&, TScratchFolder&) {}, true},
      {"stopped",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.State = platform::TServiceRunState::Stopped;
       },
       false},
      {"paused",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.State = platform::TServiceRunState::Paused;
       },
       false},
      {"start pending",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.State = platform::TServiceRunState::StartPending;
       },
       false},
      {"not installed",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.Status = platform::TServiceQueryStatus::NotInstalled;
       },
       false},
      {"one refused",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.Log += TLog().Line(21, u"varnok initialization error: ").Line(21, Document(4)).Bytes;
       },
       false},
      {"run errors",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Log += TLog().Line(20, u"varnok run error -1").Bytes; },
       false},
      {"log off, outcome unknown",
       [](TFakeSources&, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", std::string(kTwoRegisters).replace(12, 5, "Log=0"));
       },
       false},
      {"no log file", [](TFakeSources& ASources, TScratchFolder&) { ASources.LogExists = false; }, false},
      {"a register added after the start",
       [](TFakeSources&, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini",
                       std::string(kTwoRegisters) +
                           "[COM5]\r\nTCPPort=7780\r\nTCPPortKKT=1\r\nSocksPort=1\r\nIP=c\r\nIPKKT=d\r\nDNS=e\r\n");
       },
       false},
      // The running service still runs it; the file speaks for the next start.
      {"a register removed after the start",
       [](TFakeSources&, TScratchFolder& AFolder) {
         const std::string both(kTwoRegisters);
         AFolder.Write("tovriksvc.ini", both.substr(0, both.find("[COM4]")));
       },
       true},
      {"stopped since, by the log",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Log += TLog().Stop().Bytes; }, false},
      {"no register in the file, none started",
       [](TFakeSources& ASources, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", "[settings]\r\nLog=1\r\n;[COM3]\r\n");
         ASources.Log = TLog().Start().Bytes;
       },
       false},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Change(FSources, FDir);
    EXPECT_EQ(AllUp(GatherStatus(FSources)), c.Up) << c.Name;
  }
}

// The last line says why the exit status is 1.
TEST_F(TCfgStatus, VerdictSaysWhy) {
  const struct {
    const char* Name;
    std::function<void(TFakeSources&)> Change;
    const char16_t* Verdict;
  } cases[] = {
      {"all up", [](TFakeSources&) {}, u"Итог: служба работает, все устройства запущены\n"},
      {"stopped", [](TFakeSources& ASources) { ASources.ServiceState.State = platform::TServiceRunState::Stopped; },
       u"Итог: служба не работает\n"},
      {"no log file", [](TFakeSources& ASources) { ASources.LogExists = false; },
       u"Итог: исход запуска устройств неизвестен\n"},
      {"relative log folder",
       [](TFakeSources& ASources) {
         ASources.Folder->Write("tovriksvc.ini",
                                std::string(kTwoRegisters).replace(12, 5, "Log=1\r\nLogFile=logs\\t.log"));
         // The log of the fake would show every register up, were it read.
       },
       u"Итог: исход запуска устройств неизвестен\n"},
      {"library missing",
       [](TFakeSources& ASources) { ASources.Log = TLog().Start().Line(1, u"LoadLibrary error: x", "[ERROR] ").Bytes; },
       u"Итог: сетевая библиотека не загружена\n"},
      {"two down",
       [](TFakeSources& ASources) {
         ASources.Log =
             TLog().Start().Register(3).Line(20, u"Thread started").Line(20, u"varnok run error 1").Register(4).Bytes;
       },
       u"Итог: не запущены устройства COM3, COM4\n"},
      {"no register",
       [](TFakeSources& ASources) { ASources.Folder->Write("tovriksvc.ini", "[settings]\r\nLog=0\r\n"); },
       u"Итог: в файле настроек нет ни одного устройства, связь не запущена\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Change(FSources);
    const String text = StatusText(GatherStatus(FSources));
    const size_t last = text.rfind(u"Итог: ");
    ASSERT_NE(last, String::npos) << c.Name;
    EXPECT_EQ(text.substr(last), c.Verdict) << c.Name;
  }
}

TEST_F(TCfgStatus, TextNamesTheRefusedRegisterAndTheRunningOne) {
  FSources.Log += TLog().Line(21, u"varnok initialization error: ").Line(21, Document(4)).Bytes;
  FSources.Event.Status = platform::TEventLogReadStatus::Found;
  FSources.Event.Entry = {4, 1, u"16.12.2026 08:00:02", u"Служба запущена"};
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(false, out, FSources), 1);
  EXPECT_EQ(out.OutText,
            u"Служба tovrikservice: работает, процесс 4711\n"
            u"Исполняемый файл: C:\\Program Files\\Tovrik\\tovriksvc.exe\n"
            u"Файл настроек: C:\\Program Files\\Tovrik\\tovriksvc.ini\n"
            u"Действия при сбое: при 1-м сбое: перезапуск через 60 с, при 2-м сбое: перезапуск через 60 с, при "
            u"следующих: ничего; счёт сбоев начинается заново через 86400 с без сбоев; сбоем считается и неудачный "
            u"запуск\n"
            u"Устройств в настройках: 2\n"
            u"  COM3 TCPPort=7777 TCPPortKKT=7778 SocksPort=1080 IP=10.0.3.1 IPKKT=10.0.3.2 DNS=8.8.8.8\n"
            u"  COM4 TCPPort=7779 TCPPortKKT=7778 SocksPort=1080 IP=10.0.4.1 IPKKT=10.0.4.2 DNS=8.8.8.8\n"
            u"Журнал: C:\\Program Files\\Tovrik\\tovrikservice.log (включён)\n"
            u"Последний запуск по журналу: 16.12.2026 08:00:00.010, версия 1.0.0.1\n"
            u"  COM3: связь запущена (поток 00000020)\n"
            u"  COM4: библиотека отказала в инициализации связи (varnok initialization error), документ связи: " +
                Document(4) +
                u"\n"
                u"Журнал событий, последний запуск: 16.12.2026 08:00:02, сведения: Служба запущена\n"
                u"Итог: не запущены устройства COM4\n");
  EXPECT_EQ(out.ErrText, u"");
}

TEST_F(TCfgStatus, JsonHoldsTheSame) {
  FSources.Log += TLog().Line(21, u"varnok run error -5").Bytes;
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(true, out, FSources), 1);
  EXPECT_EQ(
      out.OutText,
      u"{\"Service\":\"tovrikservice\",\"State\":\"running\",\"ProcessId\":4711,"
      u"\"Executable\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.exe\","
      u"\"SettingsFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.ini\","
      u"\"Recovery\":{\"ResetPeriodSeconds\":86400,\"Actions\":[{\"Type\":\"restart\",\"DelayMs\":60000},"
      u"{\"Type\":\"restart\",\"DelayMs\":60000},{\"Type\":\"none\",\"DelayMs\":0}],\"OnNonCrashFailures\":true},"
      u"\"SettingsError\":null,"
      u"\"Log\":true,\"LogFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovrikservice.log\",\"LogError\":null,"
      u"\"Devices\":[{\"ComNumber\":3,\"TCPPort\":7777,\"TCPPortKKT\":7778,\"SocksPort\":1080,\"IP\":\"10.0.3.1\","
      u"\"IPKKT\":\"10.0.3.2\",\"DNS\":\"8.8.8.8\"},{\"ComNumber\":4,\"TCPPort\":7779,\"TCPPortKKT\":7778,"
      u"\"SocksPort\":1080,\"IP\":\"10.0.4.1\",\"IPKKT\":\"10.0.4.2\",\"DNS\":\"8.8.8.8\"}],"
      u"\"LastStart\":{\"Time\":\"16.12.2026 08:00:00.010\",\"Version\":\"1.0.0.1\",\"LibraryErrors\":[],"
      u"\"Registers\":[{\"ComNumber\":3,\"Outcome\":\"started\",\"InSettings\":true,\"Thread\":\"00000020\","
      u"\"Document\":null,\"RunErrors\":0,\"LastRunError\":null,\"StopTime\":null,\"LastRunErrorTime\":null,"
      u"\"Starting\":false,\"Up\":true},"
      u"{\"ComNumber\":4,\"Outcome\":\"run errors\",\"InSettings\":true,\"Thread\":\"00000021\","
      u"\"Document\":null,\"RunErrors\":1,\"LastRunError\":\"varnok run error -5 (16.12.2026 08:00:00.000)\","
      u"\"StopTime\":null,\"LastRunErrorTime\":\"16.12.2026 08:00:00.000\",\"Starting\":false,\"Up\":false}],"
      u"\"StopTime\":null},\"EventLog\":{\"Status\":\"unavailable\",\"Error\":null},\"Starting\":false,"
      u"\"SkippedSections\":[],\"Up\":false}\n");
}

// Every member that the common case leaves empty: a stopped service, a
// refused register, one stopped with run errors, one no longer in the file, a
// library error, a skipped section, the event log's entry and texts to escape.
TEST_F(TCfgStatus, JsonOfEveryKindOfEntry) {
  FDir.Write("tovriksvc.ini", std::string(kTwoRegisters).replace(12, 5, "Log=1\r\nLogFile=C:\\l\"og\\t.log") +
                                  "[COM5]\r\nTCPPort=7781\r\n");
  FSources.ServiceState = {platform::TServiceQueryStatus::Found, platform::TServiceRunState::Stopped, 0};
  FSources.Log = TLog()
                     .Start()
                     .Line(1, u"LoadLibrary error: C:\\t\\varnok.dll", "[ERROR] ")
                     .Register(3)
                     .Line(20, u"Thread started")
                     .Line(20, u"varnok run error -5")
                     .Register(6)
                     .Line(21, u"Thread started")
                     .Line(21, u"varnok initialization error: ")
                     .Line(21, Document(6))
                     .Stop()
                     .Line(1, u"TPPPServiceV2 Stopping PPPService on COM3")
                     .Bytes;
  FSources.Event.Status = platform::TEventLogReadStatus::Found;
  FSources.Event.Entry = {1, 1, u"16.12.2026 08:00:02", u"Ошибка при запуске службы: \"x\"\t\x1b"};
  FSources.RecoveryActions.Recovery = {
      60, {{platform::TRecoveryActionType::RunCommand, 0}, {platform::TRecoveryActionType::Reboot, 120000}}, false};
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(true, out, FSources), 1);
  EXPECT_EQ(
      out.OutText,
      u"{\"Service\":\"tovrikservice\",\"State\":\"stopped\",\"ProcessId\":null,"
      u"\"Executable\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.exe\","
      u"\"SettingsFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.ini\","
      u"\"Recovery\":{\"ResetPeriodSeconds\":60,\"Actions\":[{\"Type\":\"run command\","
      u"\"DelayMs\":0},{\"Type\":\"reboot\",\"DelayMs\":120000}],\"OnNonCrashFailures\":false},"
      u"\"SettingsError\":null,\"Log\":true,\"LogFile\":\"C:\\\\l\\\"og\\\\t.log\","
      u"\"LogError\":null,\"Devices\":[{\"ComNumber\":3,\"TCPPort\":7777,\"TCPPortKKT\":7778,"
      u"\"SocksPort\":1080,\"IP\":\"10.0.3.1\",\"IPKKT\":\"10.0.3.2\",\"DNS\":\"8.8.8.8\"},"
      u"{\"ComNumber\":4,\"TCPPort\":7779,\"TCPPortKKT\":7778,\"SocksPort\":1080,"
      u"\"IP\":\"10.0.4.1\",\"IPKKT\":\"10.0.4.2\",\"DNS\":\"8.8.8.8\"}],"
      u"\"LastStart\":{\"Time\":\"16.12.2026 08:00:00.010\","
      u"\"Version\":\"1.0.0.1\",\"LibraryErrors\":[\"LoadLibrary error: C:\\\\t\\\\varnok.dll\"],"
      u"\"Registers\":[{\"ComNumber\":3,\"Outcome\":\"stopped\",\"InSettings\":true,"
      u"\"Thread\":\"00000020\",\"Document\":null,\"RunErrors\":1,"
      u"\"LastRunError\":\"varnok run error -5 (16.12.2026 08:00:00.080)\","
      u"\"StopTime\":\"16.12.2026 08:00:00.170\",\"LastRunErrorTime\":\"16.12.2026 08:00:00.080\","
      u"\"Starting\":false,\"Up\":false},{\"ComNumber\":4,\"Outcome\":\"not started\","
      u"\"InSettings\":true,\"Thread\":null,\"Document\":null,\"RunErrors\":0,\"LastRunError\":null,"
      u"\"StopTime\":null,\"LastRunErrorTime\":null,\"Starting\":false,\"Up\":false},"
      u"{\"ComNumber\":6,\"Outcome\":\"refused\",\"InSettings\":false,\"Thread\":\"00000021\","
      u"\"Document\":\"{\\\"handle_signals\\\":false,\\\"resender\\\":{\\\"host\\\":\\\"localhost\\\","
      u"\\\"port\\\":7777,\\\"remote_port\\\":7778,\\\"socks_port\\\":1080},\\\"transport\\\":{\\\"type\\\":\\\"serial\\\","
      u"\\\"path\\\":\\\"COM6\\\"},\\\"ppp\\\":{\\\"our_ip\\\":\\\"b\\\",\\\"peer_ip\\\":\\\"a\\\","
      u"\\\"peer_dns\\\":\\\"8.8.8.8\\\"}}\",\"RunErrors\":0,\"LastRunError\":null,"
      u"\"StopTime\":null,\"LastRunErrorTime\":null,\"Starting\":false,\"Up\":false}],"
      u"\"StopTime\":\"16.12.2026 08:00:00.150\"},\"EventLog\":{\"Status\":\"found\","
      u"\"Type\":\"error\",\"Time\":\"16.12.2026 08:00:02\","
      u"\"Text\":\"Ошибка при запуске службы: \\\"x\\\"\\t\\u001b\"},"
      u"\"Starting\":false,\"SkippedSections\":[{\"Section\":\"COM5\",\"Reason\":\"нет ключа TCPPortKKT\"}],"
      u"\"Up\":false}\n");
}

// The service manager's answer and the event log's entry type, as the text
// and the JSON name them.
TEST_F(TCfgStatus, StatesAndEventTypesInWords) {
  using platform::TServiceQueryStatus;
  using platform::TServiceRunState;
  const struct {
    TServiceQueryStatus Status;
    TServiceRunState State;
    const char16_t* Text;
    const char16_t* Json;
  } states[] = {
      {TServiceQueryStatus::NotInstalled, TServiceRunState::Running, u"не установлена", u"not installed"},
      {TServiceQueryStatus::AccessDenied, TServiceRunState::Running,
       u"нет прав на запрос её состояния у диспетчера служб", u"unknown"},
      {TServiceQueryStatus::Unavailable, TServiceRunState::Running, u"диспетчер служб недоступен", u"unknown"},
      {TServiceQueryStatus::Found, TServiceRunState::Stopped, u"остановлена", u"stopped"},
      {TServiceQueryStatus::Found, TServiceRunState::StartPending, u"запускается", u"start pending"},
      {TServiceQueryStatus::Found, TServiceRunState::StopPending, u"останавливается", u"stop pending"},
      {TServiceQueryStatus::Found, TServiceRunState::Running, u"работает", u"running"},
      {TServiceQueryStatus::Found, TServiceRunState::ContinuePending, u"продолжает работу после паузы",
       u"continue pending"},
      {TServiceQueryStatus::Found, TServiceRunState::PausePending, u"приостанавливается", u"pause pending"},
      {TServiceQueryStatus::Found, TServiceRunState::Paused, u"приостановлена", u"paused"},
  };
  for (const auto& c : states) {
    FSources.ServiceState = {c.Status, c.State, 0};
    TRecordingOutput out, json;
    RunStatus(false, out, FSources);
    RunStatus(true, json, FSources);
    EXPECT_EQ(out.OutText.substr(0, out.OutText.find(u'\n')), u"Служба tovrikservice: " + String(c.Text));
    EXPECT_EQ(json.OutText.substr(0, json.OutText.find(u",\"ProcessId\"")),
              u"{\"Service\":\"tovrikservice\",\"State\":\"" + String(c.Json) + u"\"");
  }
  const struct {
    uint16_t Type;
    const char16_t* Text;
    const char16_t* Json;
  } types[] = {
      {1, u"ошибка", u"error"},
      {2, u"предупреждение", u"warning"},
      {4, u"сведения", u"information"},
      {8, u"тип 8", u"8"},
  };
  FSources.ServiceState = {TServiceQueryStatus::Found, TServiceRunState::Running, 0};
  FSources.Event.Status = platform::TEventLogReadStatus::Found;
  for (const auto& c : types) {
    FSources.Event.Entry = {c.Type, 1, u"16.12.2026 08:00:02", u"t"};
    TRecordingOutput out, json;
    RunStatus(false, out, FSources);
    RunStatus(true, json, FSources);
    EXPECT_NE(out.OutText.find(u"Журнал событий, последний запуск: 16.12.2026 08:00:02, " + String(c.Text) + u": t\n"),
              String::npos)
        << c.Type;
    EXPECT_NE(json.OutText.find(u"\"EventLog\":{\"Status\":\"found\",\"Type\":\"" + String(c.Json) + u"\","),
              String::npos)
        << c.Type;
  }
}

TEST_F(TCfgStatus, RunningWithEveryRegisterUpExitsZero) {
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(false, out, FSources), 0);
  EXPECT_NE(out.OutText.find(u"Итог: служба работает, все устройства запущены\n"), String::npos);
}

}  // namespace

namespace {

// A register with run errors is up again once its last error is older than 5
// minutes by the local clock.
TEST_F(TCfgStatus, RunErrorsOlderThanFiveMinutesAreForgiven) {
  const struct {
    const char* Name;
    platform::TLocalTime Now;
    bool Up;
    const char16_t* Says;
  } cases[] = {
      {"4:59 later", {2026, 12, 16, 8, 4, 59, 0}, false, u"с последней ошибки не прошло 5 минут"},
      {"5:01 later", {2026, 12, 16, 8, 5, 1, 0}, true, u"с последней ошибки прошло больше 5 минут"},
      {"the next day", {2026, 12, 17, 0, 0, 0, 0}, true, u"с последней ошибки прошло больше 5 минут"},
      {"the clock behind the log", {2026, 12, 16, 7, 0, 0, 0}, false, u"с последней ошибки не прошло 5 минут"},
  };
  for (const auto& c : cases) {
    SetUp();
    // Two errors; the last, at 08:00:00.000 of a fresh TLog, is the one that counts.
    FSources.Log = TLog().Line(21, u"varnok run error -7").Bytes + FSources.Log;
    FSources.Log += TLog().Line(21, u"varnok run error -5").Bytes;
    FSources.LocalNow = c.Now;
    TRecordingOutput out;
    EXPECT_EQ(RunStatus(false, out, FSources), c.Up ? 0 : 1) << c.Name;
    EXPECT_NE(out.OutText.find(u"ошибок работы: 1, последняя: varnok run error -5 (16.12.2026 08:00:00.000); " +
                               String(c.Says)),
              String::npos)
        << c.Name << "\n"
        << Utf16ToUtf8(out.OutText);
  }
}

// Sections the service skips are named with the reason, and the exit is 1
// although every register it reads is up.
TEST_F(TCfgStatus, SkippedSectionsAreReported) {
  FDir.Write("tovriksvc.ini",
             std::string(kTwoRegisters) +
                 "[COM5]\r\nTCPPort=7781\r\nTCPPortKKT=1\r\nSocksPort=1\r\nIP=c\r\nIPKKT=d\r\n"
                 "[com6]\r\nTCPPort=7782\r\nTCPPortKKT=1\r\nSocksPort=1\r\nIP=e\r\nIPKKT=f\r\nDNS=g\r\n");
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(false, out, FSources), 1);
  EXPECT_NE(
      out.OutText.find(u"Секций, которые служба пропускает: 2\n"
                       u"  [COM5] пропущена: нет ключа DNS\n"
                       u"  [com6] пропущена: не секция устройства — строчные буквы вместо заглавных COM; напишите "
                       u"[COM6]\n"),
      String::npos)
      << Utf16ToUtf8(out.OutText);
  EXPECT_NE(out.OutText.find(u"Итог: служба пропускает секции файла настроек: [COM5], [com6]\n"), String::npos);
  TRecordingOutput json;
  EXPECT_EQ(RunStatus(true, json, FSources), 1);
  EXPECT_NE(json.OutText.find(u"\"SkippedSections\":[{\"Section\":\"COM5\",\"Reason\":\"нет ключа DNS\"},"
                              u"{\"Section\":\"com6\",\"Reason\":"),
            String::npos)
      << Utf16ToUtf8(json.OutText);
}

// Right after a start request the registers are starting, not "did not start".
TEST_F(TCfgStatus, StartPendingSaysStarting) {
  const struct {
    const char* Name;
    std::string Log;
    const char16_t* Com3;
    const char16_t* Com4;
  } cases[] = {
      {"the banner not yet written",
       TLog().Start().Register(3).Line(20, u"Thread started").Stop().Line(1, u"Service Destroy").Bytes,
       u"COM3: запускается, служба ещё не дошла до этого устройства\n",
       u"COM4: запускается, служба ещё не дошла до этого устройства\n"},
      {"no log line yet", "", u"COM3: запускается, служба ещё не дошла до этого устройства\n",
       u"COM4: запускается, служба ещё не дошла до этого устройства\n"},
      {"the first register started", TLog().Start().Register(3).Line(20, u"Thread started").Bytes,
       u"COM3: связь запущена (поток 00000020)\n", u"COM4: запускается, служба ещё не дошла до этого устройства\n"},
      {"the second register's thread not yet seen",
       TLog().Start().Register(3).Line(20, u"Thread started").Register(4).Bytes,
       u"COM3: связь запущена (поток 00000020)\n", u"COM4: запускается, поток связи ещё не начал работу\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    FSources.ServiceState.State = platform::TServiceRunState::StartPending;
    FSources.Log = c.Log;
    TRecordingOutput out;
    EXPECT_EQ(RunStatus(false, out, FSources), 1) << c.Name;
    EXPECT_NE(out.OutText.find(c.Com3), String::npos) << c.Name << "\n" << Utf16ToUtf8(out.OutText);
    EXPECT_NE(out.OutText.find(c.Com4), String::npos) << c.Name << "\n" << Utf16ToUtf8(out.OutText);
    EXPECT_EQ(out.OutText.find(u"не запускалось"), String::npos) << c.Name;
    EXPECT_NE(out.OutText.find(u"Итог: служба запускается\n"), String::npos) << c.Name;
    TRecordingOutput json;
    RunStatus(true, json, FSources);
    EXPECT_NE(json.OutText.find(u"\"Starting\":true,\"SkippedSections\""), String::npos) << c.Name;
  }
  // Running: a register missing from the start was added to the file since.
  SetUp();
  FSources.Log = TLog().Start().Register(3).Line(20, u"Thread started").Bytes;
  TRecordingOutput out;
  RunStatus(false, out, FSources);
  EXPECT_NE(out.OutText.find(u"COM4: не запускалось при последнем запуске службы"), String::npos);
}

// The log's rotated file is read when the banner is no longer in the current one.
TEST_F(TCfgStatus, BannerInTheRotatedLog) {
  FSources.Rotated = FSources.Log;
  FSources.RotatedExists = true;
  FSources.Log = TLog().Header().Line(20, u"varnok run error -3").Bytes;
  const TStatusFacts status = GatherStatus(FSources);
  EXPECT_EQ(FSources.Asked.back(), u"C:\\Program Files\\Tovrik\\tovrikservice.log.1.log");
  ASSERT_TRUE(status.LastStart.Found);
  EXPECT_EQ(status.LastStart.Registers.at(0).RunErrors, 1);
}

// What the service manager keeps for a failure, as status words it.
TEST(CfgStatusRecovery, TextOfTheRecoveryActions) {
  using platform::TRecoveryActionType;
  const platform::TServiceQueryStatus found = platform::TServiceQueryStatus::Found;
  const struct {
    const char* Name;
    platform::TServiceRecoveryResult Recovery;
    String Text;
  } cases[] = {
      {"restart twice, then nothing",
       {found, kDayRecovery},
       u"при 1-м сбое: перезапуск через 60 с, при 2-м сбое: перезапуск через 60 с, при следующих: ничего; счёт "
       u"сбоев начинается заново через 86400 с без сбоев; сбоем считается и неудачный запуск"},
      {"none set", {found, {0, {}, false}}, u"не заданы, служба после сбоя не перезапускается"},
      {"one action for every failure, crashes only",
       {found, {3600, {{TRecoveryActionType::Restart, 1500}}, false}},
       u"перезапуск через 1500 мс; счёт сбоев начинается заново через 3600 с без сбоев"},
      {"other actions",
       {found, {60, {{TRecoveryActionType::RunCommand, 0}, {TRecoveryActionType::Reboot, 120000}}, false}},
       u"при 1-м сбое: запуск команды через 0 с, при следующих: перезагрузка компьютера через 120 с; счёт сбоев "
       u"начинается заново через 60 с без сбоев"},
      {"not told", {platform::TServiceQueryStatus::Unavailable, {}}, u"диспетчер служб их не сообщает"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecoveryText(c.Recovery), c.Text) << c.Name;
}

}  // namespace
