/*
 * Checks the status report of a service that runs links on COM ports, and the log reading that
 * feeds it. TLog builds log bytes with its own running clock, which go to ReadLastStart directly
 * or, through TFakeSources, into a whole report. TFakeSources answers for the service manager,
 * settings file, state record, clock and logs, and its defaults describe a service with both
 * registers up. The fixture's SetUp restores that state, a case changes a little of it, and the
 * result is compared with fixed text, JSON or exit codes. A loop that applies such changes calls
 * SetUp first, because its cases share one fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CfgStatus.h"
#include "StatusReport.h"
#include "StatusRows.h"
#include "StartLog.h"
#include "StartLogOutcomes.h"
#include "platform/exception.h"
#include "settings/LinkStateRecord.h"
#include "settings/PPPServiceSettings.h"
#include "support/ScratchFolder.h"

namespace {

// Both streams are appended to, so several writes of one run join into the text the tests compare
// whole. A recorder used for a second run would hold both outputs, which is why the text run and
// the JSON run of a test get one each.
class TRecordingOutput : public TCfgOutput {
 public:
  void Out(const String& AText) override { OutText += AText; }
  void Err(const String& AText) override { ErrText += AText; }
  String OutText, ErrText;
};

// Log lines as the service writes them: time, thread, tag, text, CR LF, in the
// system's ANSI code page.
struct TLog {
  // The text is already encoded here, so the lines of two logs can be joined by adding one Bytes
  // to another.
  std::string Bytes;
  // The clock belongs to this log and starts at zero. Lines appended from a second TLog are
  // therefore stamped from 08:00:00.000 again, even when they follow later stamps, and some
  // expected times below rest on that.
  int Millisecond = 0;
  // ATag brings its own brackets and trailing space, so an empty tag gives a line with no tag
  // field at all. The log itself is returned so that calls can be chained in the order in which
  // the lines are written.
  TLog& Line(int AThread, const String& AText, const char* ATag = "[DEBUG] ") {
    char head[64];
    // Millisecond 130 and thread 20 give "[16.12.2026 08:00:00.130] [00000020] [DEBUG] ", 45
    // characters, which fits the buffer. The minute is fixed, so the seconds would wrap to 00
    // after a minute's worth of lines.
    std::snprintf(head, sizeof head, "[16.12.2026 08:00:%.2d.%.3d] [%.8d] %s", Millisecond / 1000 % 60,
                  Millisecond % 1000, AThread, ATag);
    // The step comes after the stamp, so the first line has .000, the second .010 and line n has
    // (n - 1) * 10 milliseconds. Adding or removing a line in a test shifts the later times that
    // it expects.
    Millisecond += 10;
    Bytes += platform::ToAnsi(AsciiToString(head) + AText + u"\r\n");
    return *this;
  }
  // Three lines on thread 1: a rule of 61 equals signs, the title, the same rule. The
  // NoStartBanner cases show that the title counts as a start only with its rule above it and as
  // the whole text of its line.
  TLog& Banner(const String& ATitle) {
    const String rule(61, u'=');
    return Line(1, rule).Line(1, ATitle).Line(1, rule);
  }
  // Writes four lines, stamped .000 to .030 in a fresh log. The start time that the tests expect
  // is the title's, .010, not that of the first rule.
  TLog& Start() { return Banner(u"  Запуск службы").Line(1, u"version 1.0.0.1"); }
  TLog& Stop() { return Banner(u"  Остановка службы"); }
  // These two lines come from thread 1, while the link's own lines carry another thread number.
  // Nothing here says which thread will serve the port, so the reader has to pair them from what
  // follows.
  TLog& Register(int ACom) {
    Line(1, u"TPPPServiceV2 Starting varnok on COM" + IntToString(ACom));
    return Line(1, u"TPPPServiceV2   TCP Port = 7777");
  }
  // The empty tags matter: these lines check that text without a tag field is read past and does
  // not disturb the search for the banner.
  TLog& Header() {
    Line(1, String(60, u'-'), "");
    return Line(1, u"OS info: ", "");
  }
};

// Only the COM number varies. It sits in the "path" value, which ties a refused document to its
// register, and the whole string is compared later, so a change here also has to be made in the
// escaped copy in JsonOfEveryKindOfEntry.
String Document(int ACom) {
  return u"{\"handle_signals\":false,\"resender\":{\"host\":\"localhost\",\"port\":7777,\"remote_port\":7778,"
         u"\"socks_port\":1080},\"transport\":{\"type\":\"serial\",\"path\":\"COM" +
         IntToString(ACom) + u"\"},\"ppp\":{\"our_ip\":\"b\",\"peer_ip\":\"a\",\"peer_dns\":\"8.8.8.8\"}}";
}

// The expected string lists the registers in the order in which the log names them, each with its
// outcome. Ports, threads and times are left to the next test.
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
         // The first start ends in a refusal of COM3 on thread 20. The second banner has to
         // discard that, together with the old thread, so that COM3 appears once and as started.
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
         // A refusal takes two lines of one thread: the error text, then the document in a line of
         // its own. The later line about a stopped thread comes from thread 1 and must not change
         // COM4's outcome.
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4)).Line(1, u"TPPPServiceV2 Thread stopped");
       },
       "COM3=started COM4=refused"},
      // The second register's thread got going first: the refused document names its register.
      {"threads out of order",
       [](TLog& ALog) {
         // Pairing threads with registers by order alone would give thread 21 to COM3. The
         // document on thread 21 names COM4, so the refusal must go there and COM3 must still
         // count as started.
         ALog.Start().Register(3).Register(4).Line(21, u"Thread started").Line(20, u"Thread started");
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4));
       },
       "COM3=started COM4=refused"},
      {"run errors",
       [](TLog& ALog) {
         ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
         // The errors arrive on thread 21, which started after COM4 was registered, so they count
         // against COM4 and leave COM3 as started.
         ALog.Line(21, u"varnok run error -5").Line(21, u"varnok run error -7");
       },
       "COM3=started COM4=run-errors"},
      {"thread not yet seen", [](TLog& ALog) { ALog.Start().Register(3).Line(20, u"Thread started").Register(4); },
       "COM3=started COM4=starting"},
      {"stopped",
       [](TLog& ALog) {
         ALog.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
         ALog.Line(21, u"varnok initialization error: ").Line(21, Document(4));
         // Only COM3 gets a line that names its stop, so it alone becomes "stopped". COM4 was
         // refused earlier and keeps that outcome through the stop banner.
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
    // Every case's log opens with the untagged header, whatever the case writes afterwards. The
    // case named "header lines" therefore has the block twice.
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
  // Two errors on thread 20, one negative and one positive: both have to be counted for COM3, and
  // the later one has to be kept with its time.
  log.Line(20, u"varnok run error -5").Line(20, u"varnok run error 3");
  const TLastStart start = ReadLastStart(log.Bytes);
  // This has to stop the test when it fails, since the lines below index both registers.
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
  // Four lines tell of one failed load. The two that begin with "LoadLibrary error" are expected
  // back, in order and without their tags, while the two debug lines before them are not.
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
    // A chain such as TLog().Stop() yields a reference to a temporary log. The member is a value,
    // so the log is copied before the temporary ends; a reference member would be left dangling.
    TLog Log;
  } cases[] = {
      {"empty", TLog()},
      {"only a stop", TLog().Stop().Line(1, u"Service Destroy")},
      {"the title without its rule", TLog().Line(1, String(61, u'-')).Line(1, u"  Запуск службы").Line(1, rule)},
      {"the title in another line", TLog().Line(1, rule).Line(1, u"x   Запуск службы").Line(1, rule)},
  };
  // An empty log and logs that hold only something like a start have to end the same way, with
  // Found false and not with an exception.
  for (const auto& c : cases) EXPECT_FALSE(ReadLastStart(c.Log.Bytes).Found) << c.Name;
}

TEST(StartLog, LogLineParts) {
  // One object serves every call, so the second successful parse also shows that an absent tag
  // clears the earlier "INFO" and does not leave it standing.
  TLogLine line;
  ASSERT_TRUE(ParseLogLine(u"[05.03.2025 07:08:09.045] [00004212] [ INFO] a b", line));
  EXPECT_EQ(line.Time, u"05.03.2025 07:08:09.045");
  EXPECT_EQ(line.Thread, u"00004212");
  EXPECT_EQ(line.Tag, u"INFO");
  EXPECT_EQ(line.Text, u"a b");
  // Without a tag field the text begins straight after the thread, and its trailing space is kept.
  ASSERT_TRUE(ParseLogLine(u"[05.03.2025 07:08:09.045] [00004212] OS info: ", line));
  EXPECT_EQ(line.Tag, u"");
  EXPECT_EQ(line.Text, u"OS info: ");
  EXPECT_FALSE(ParseLogLine(u"no header", line));
  // A time alone is not enough: a line with no thread field is refused as well.
  EXPECT_FALSE(ParseLogLine(u"[05.03.2025 07:08:09.045]", line));
}

// A state stamp's count of UTC milliseconds.
int64_t Utc(const char16_t* AStamp) {
  // A mistyped stamp throws, so the test fails at once. Carrying on with zero would put the clock
  // at 1970 and turn each age check into something else.
  int64_t ms = 0;
  if (!StateStampMilliseconds(AStamp, ms)) throw std::invalid_argument("not a state stamp");
  return ms;
}

// Restart twice after a minute, then nothing for a day; failed starts count.
const platform::TServiceRecovery kDayRecovery{86400,
                                              {{platform::TRecoveryActionType::Restart, 60000},
                                               {platform::TRecoveryActionType::Restart, 60000},
                                               {platform::TRecoveryActionType::None, 0}},
                                              true};

// A register waiting to retry since 08:00:30 local time, its rules failed too.
void MakeWaiting(TRegisterStateRecord& ARegister, int32_t AAttempts, const String& AError, const String& AErrorTime,
                 int32_t ARetryIn, const String& ARulesError) {
  // The link phase and the rules phase would each keep the register down by itself. Ports and
  // addresses are left as they were, so the register still agrees with the settings file and is
  // not reported as pending.
  ARegister.Phase = TLinkPhase::Retrying;
  ARegister.Since = u"2026-12-16T05:00:30.000Z";
  ARegister.Attempts = AAttempts;
  ARegister.LastError = AError;
  ARegister.LastErrorTime = AErrorTime;
  // Counted from Since, not from the time of the last error: 60 here gives 05:01:30 UTC, shown as
  // 08:01:30 in the default zone.
  ARegister.RetryInSeconds = ARetryIn;
  ARegister.Rules = TRulesPhase::Failed;
  ARegister.RulesError = ARulesError;
}

// A register as the running service records it: up since a second after the
// start, at the first try, its rules in place, with kTwoRegisters' values.
TRegisterStateRecord RecordedRegister(int32_t ACom, int32_t APort) {
  TRegisterStateRecord r;
  r.ComNumber = ACom;
  r.TCPPort = APort;
  r.TCPPortKKT = 7778;
  r.SocksPort = 1080;
  r.IP = u"10.0." + IntToString(ACom) + u".1";
  r.IPKKT = u"10.0." + IntToString(ACom) + u".2";
  r.DNS = u"8.8.8.8";
  r.Phase = TLinkPhase::Running;
  r.Since = u"2026-12-16T05:00:01.000Z";
  r.Attempts = 1;
  r.Rules = TRulesPhase::InPlace;
  return r;
}

// What the process that runs the service (4711) published for kTwoRegisters.
TServiceStateRecord RunningRecord() {
  TServiceStateRecord record;
  // Has to equal the process in TFakeSources::ServiceState. With another number the record is
  // taken for one left by an earlier run and no register counts as up.
  record.ProcessId = 4711;
  // The three minute limit is measured from this stamp, so the clock values in the boundary cases
  // are worked out from it. The final Z marks it as UTC; a stamp in the local form has no known
  // age.
  record.Written = u"2026-12-16T05:00:59.500Z";
  record.Applied = u"2026-12-16T05:00:00.500Z";
  // Register 4 is last, and several cases rely on that when they drop it with pop_back.
  record.Registers = {RecordedRegister(3, 7777), RecordedRegister(4, 7779)};
  return record;
}

// A service manager, settings file, state record and log of the test's choosing.
class TFakeSources : public TStatusSources {
 public:
  platform::TServiceStateResult ServiceState{platform::TServiceQueryStatus::Found, platform::TServiceRunState::Running,
                                             4711};
  // The path is in quotes because it contains spaces. The reported executable and the names of the
  // files beside it have to come out without them.
  platform::TServiceQueryResult Binary{platform::TServiceQueryStatus::Found,
                                       u"\"C:\\Program Files\\Tovrik\\tovriksvc.exe\""};
  // Lies in the scratch folder. The path that the report asks for is recorded in Asked and not
  // opened, so the tests need no real program folder.
  String SettingsFile;  // the file actually read
  TServiceStateRecord Record = RunningRecord();
  bool StateExists = true;
  std::string StateBytes;  // read in place of Record's when not empty
  String StateFailure;     // the system's reason for a file that cannot be read
  std::string Log;
  bool LogExists = true;
  std::string Rotated;  // the newest rotated log, "<log>.1.log"
  bool RotatedExists = false;
  platform::TEventLogReadResult Event;
  platform::TServiceRecoveryResult RecoveryActions{platform::TServiceQueryStatus::Found, kDayRecovery};
  TScratchFolder* Folder = nullptr;                  // where the settings file lies
  // The record was written at 05:00:59.500, so its age is 30.5 seconds, well inside the limit of
  // three minutes.
  int64_t Clock = Utc(u"2026-12-16T05:01:30.000Z");  // half a minute after the record was written
  // The local time of Moscow (three hours ahead of UTC, all year), unless a test gives another zone.
  std::function<platform::TLocalTime(int64_t)> Zone = [](int64_t AUtc) {
    return platform::CalendarTime(AUtc + 3 * 3600 * 1000);
  };
  platform::TProcessLiveness Process = platform::TProcessLiveness::Running;
  // Mutable because the query methods are const in the interface. The order is kept as well, and
  // tests compare it.
  mutable std::vector<String> Asked;
  mutable std::vector<uint32_t> ProcessesAsked;

  // The reference points into the vector, so it must not be kept across push_back, pop_back or
  // clear, nor across SetUp, which replaces the whole record. An unknown number throws, so a
  // mistake in a case ends its test.
  TRegisterStateRecord& Recorded(int32_t ACom) {
    for (TRegisterStateRecord& r : Record.Registers)
      if (r.ComNumber == ACom) return r;
    throw std::out_of_range("no such register in the record");
  }

  platform::TServiceStateResult State() const override { return ServiceState; }
  platform::TServiceQueryResult BinaryPath() const override { return Binary; }
  platform::TServiceRecoveryResult Recovery() const override { return RecoveryActions; }
  void ReadSettings(const String& APath, TPPPServiceSettings& ASettings,
                    TSettingsReadObserver* AObserver) const override {
    // The path is noted before the file is read, so a failed read is still listed in Asked.
    Asked.push_back(APath);
    ASettings.ReadFromFile(SettingsFile, AObserver);
  }
  int64_t UtcNow() const override { return Clock; }
  platform::TLocalTime LocalTimeAt(int64_t AUtcMilliseconds) const override { return Zone(AUtcMilliseconds); }
  platform::TProcessLiveness ProcessLiveness(uint32_t AProcessId) const override {
    ProcessesAsked.push_back(AProcessId);
    return Process;
  }
  bool ReadStateFile(const String& APath, std::string& ABytes) const override {
    Asked.push_back(APath);
    // A set failure wins over StateExists, which keeps a file that cannot be read apart from one
    // that is not there: the first throws with the system's reason, the second returns false.
    if (!StateFailure.empty()) throw EFileError(StateFailure);
    if (!StateExists) return false;
    // The record is written out and parsed again by the code under test, so a changed field is
    // checked through the file's format too. StateBytes bypasses this for content that no record
    // would give.
    ABytes = StateBytes.empty() ? WriteStateRecord(Record) : StateBytes;
    return true;
  }
  std::unique_ptr<TLogBytes> OpenLog(const String& APath) const override {
    Asked.push_back(APath);
    // The suffix ".1.log" has six characters, and the size check asks for at least one more in
    // front, which also keeps the subtraction from going below zero. "tovrikservice.log.1.log" is
    // the rotated log, "tovrikservice.log" the current one.
    const bool isRotated = APath.size() > 6 && APath.compare(APath.size() - 6, 6, u".1.log") == 0;
    // A null result means that there is no such file, which differs from a log that exists and is
    // empty.
    if (isRotated ? !RotatedExists : !LogExists) return nullptr;
    return std::make_unique<TStringLogBytes>(isRotated ? Rotated : Log);
  }
  platform::TEventLogReadResult LastStartEvent() const override { return Event; }
};

// The values match RunningRecord field by field. WithLog and OnlyCom3 edit this text by position
// and by search, so the first two lines and the "[COM4]" heading have to keep their form.
const char kTwoRegisters[] =
    "[settings]\r\nLog=1\r\n"
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.3.1\r\nIPKKT=10.0.3.2\r\nDNS=8.8.8.8\r\n"
    "[COM4]\r\nTCPPort=7779\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.4.1\r\nIPKKT=10.0.4.2\r\nDNS=8.8.8.8\r\n";
// Has every key, so it is read as a device and not skipped. With the default record it is a
// register that the running service does not have.
const char kThirdRegister[] = "[COM5]\r\nTCPPort=7780\r\nTCPPortKKT=1\r\nSocksPort=1\r\nIP=c\r\nIPKKT=d\r\nDNS=e\r\n";

// "[settings]" and its line end take 12 characters, and the five after them are "Log=1". The
// replacement may hold more than one line, as "Log=1\r\nLogFile=..." does.
std::string WithLog(const char* ALog) { return std::string(kTwoRegisters).replace(12, 5, ALog); }
std::string OnlyCom3() {
  const std::string both(kTwoRegisters);
  // Keeps everything before the second register's heading, so the [settings] section stays along
  // with COM3.
  return both.substr(0, both.find("[COM4]"));
}

class TCfgStatus : public ::testing::Test {
 protected:
  // Runs before each test, and again before each case in loops that change the fixture. Whatever a
  // case can alter is therefore put back here: the sources with their lists of questions, the
  // settings file and the log.
  void SetUp() override {
    FSources = TFakeSources();
    FSources.Folder = &FDir;
    FDir.Write("tovriksvc.ini", kTwoRegisters);
    // Has to follow the assignment above, which has just emptied this field.
    FSources.SettingsFile = FDir.File("tovriksvc.ini");
    TLog log;
    // Ten lines: thread 20 serves COM3 and thread 21 serves COM4. Cases that append log lines use
    // these numbers to choose the register they mean.
    log.Start().Register(3).Line(20, u"Thread started").Register(4).Line(21, u"Thread started");
    FSources.Log = log.Bytes;
  }
  TScratchFolder FDir;
  TFakeSources FSources;
};

using TChange = std::function<void(TFakeSources&, TScratchFolder&)>;

TEST_F(TCfgStatus, AskedForTheFilesBesideTheExecutable) {
  const TStatusFacts status = GatherStatus(FSources);
  EXPECT_EQ(status.Executable, u"C:\\Program Files\\Tovrik\\tovriksvc.exe");
  EXPECT_EQ(status.StateFile, u"C:\\Program Files\\Tovrik\\tovriksvc.state");
  // The order is state, settings, log. There is no fourth entry, because the start banner is in
  // the current log and the rotated one is not needed.
  EXPECT_EQ(FSources.Asked, (std::vector<String>{u"C:\\Program Files\\Tovrik\\tovriksvc.state",
                                                 u"C:\\Program Files\\Tovrik\\tovriksvc.ini",
                                                 u"C:\\Program Files\\Tovrik\\tovrikservice.log"}));
  EXPECT_TRUE(status.StateFresh);
  EXPECT_TRUE(AllUp(status));
}

// A manager that records one path, and a service that is never asked: where
// only reads the record.
class TRecordedPath : public TServiceControlManager {
 public:
  // The service name passed to the query is ignored: the same path is given for any name.
  explicit TRecordedPath(String APath) : FPath(std::move(APath)) {}
  platform::TServiceQueryResult QueryBinaryPath(const String&) const override {
    return {platform::TServiceQueryStatus::Found, FPath};
  }

 private:
  String FPath;
};

// Each method reports a failure and then returns an empty result, so the command can finish and
// the test shows which question was asked.
class TUnaskedControl : public TServiceControl {
 public:
  platform::TServiceStateResult QueryState(const String&) const override {
    ADD_FAILURE() << "where asked the service's state";
    return {};
  }
  platform::TServiceControlResult SendParamChange(const String&) const override {
    ADD_FAILURE() << "where sent a control";
    return {};
  }
  platform::TProcessLiveness ProcessLiveness(uint32_t) const override {
    ADD_FAILURE() << "where asked of a process";
    return {};
  }
};

// where and status name the files the service uses, from the path the manager
// records: for a drive-relative path too, where the service's folder is "D".
TEST_F(TCfgStatus, WhereAndStatusNameTheServicesFiles) {
  // The rows have to hold for the path rules as they are, the odd ones too. "D:tovriksvc.exe"
  // gives the folder "D", so the settings are "D\tovriksvc.ini", and a bare "tovriksvc.exe" gives
  // an empty folder and so "\tovriksvc.ini".
  const struct {
    const char16_t* Recorded;
    const char16_t* Settings;
    const char16_t* State;
    const char16_t* Log;
  } cases[] = {
      {u"C:\\Tovrik\\tovriksvc.exe", u"C:\\Tovrik\\tovriksvc.ini", u"C:\\Tovrik\\tovriksvc.state",
       u"C:\\Tovrik\\tovrikservice.log"},
      {u"\"C:\\A B\\tovriksvc.exe\"", u"C:\\A B\\tovriksvc.ini", u"C:\\A B\\tovriksvc.state",
       u"C:\\A B\\tovrikservice.log"},
      {u"D:tovriksvc.exe", u"D\\tovriksvc.ini", u"D\\tovriksvc.state", u"D\\tovrikservice.log"},
      {u"\\\\server\\share\\tovriksvc.exe", u"\\\\server\\share\\tovriksvc.ini", u"\\\\server\\share\\tovriksvc.state",
       u"\\\\server\\share\\tovrikservice.log"},
      {u"tovriksvc.exe", u"\\tovriksvc.ini", u"\\tovriksvc.state", u"\\tovrikservice.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Recorded));
    TRecordingOutput where;
    // The control object fails the test when it is asked anything, so exit code 0 together with
    // the exact output shows that the path query was enough.
    EXPECT_EQ(RunTovrikCfg({u"where"}, where, TRecordedPath(c.Recorded), TUnaskedControl()), 0);
    EXPECT_EQ(where.OutText, c.Settings + String(u"\n"));

    FSources.Binary = {platform::TServiceQueryStatus::Found, c.Recorded};
    // This loop does not call SetUp, so the list has to be emptied here, or the next comparison
    // would also see the files of the row before.
    FSources.Asked.clear();
    TRecordingOutput status;
    // The exit status is not checked here, only the names: the first argument chooses the text
    // report, true being JSON.
    RunStatus(false, status, FSources);
    EXPECT_NE(status.OutText.find(u"Файл настроек: " + String(c.Settings) + u"\n"), String::npos)
        << Utf16ToUtf8(status.OutText);
    EXPECT_EQ(FSources.Asked, (std::vector<String>{c.State, c.Settings, c.Log}));
  }
}

// Exit 0 only for a running service whose own fresh record has every register
// up; the log, whether on, gone or rotated, does not decide.
TEST_F(TCfgStatus, UpOnlyWhenTheFreshRecordHasEveryRegisterUp) {
  using platform::TServiceRunState;
  // The age limit is tested to the millisecond. The record was written at 05:00:59.500, so a clock
  // of 05:03:59.500 is exactly 180000 ms later and still fresh, and .501 is not. It holds the
  // other way too: 04:57:59.500 is 180000 ms before the record and accepted, 04:57:59.499 is
  // refused.
  const struct {
    const char* Name;
    TChange Change;
    bool Up;
  } cases[] = {
      {"all up", [](TFakeSources&, TScratchFolder&) {}, true},
      {"stopped",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.ServiceState.State = TServiceRunState::Stopped; }, false},
      {"paused",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.ServiceState.State = TServiceRunState::Paused; }, false},
      {"start pending",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.ServiceState.State = TServiceRunState::StartPending; },
       false},
      {"not installed",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.Status = platform::TServiceQueryStatus::NotInstalled;
       },
       false},
      {"log off", [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", WithLog("Log=0")); },
       true},
      {"log deleted", [](TFakeSources& ASources, TScratchFolder&) { ASources.LogExists = false; }, true},
      {"start banner rotated away",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Log = TLog().Line(20, u"varnok run error -3").Bytes; },
       true},
      {"log folder relative",
       [](TFakeSources&, TScratchFolder& AFolder) {
         // A relative LogFile must not stop the judgement: both registers are up by the record, so
         // the result stays 0.
         AFolder.Write("tovriksvc.ini", WithLog("Log=1\r\nLogFile=logs\\t.log"));
       },
       true},
      // The log's outcomes no longer count: only the record does.
      {"refused by the log, running by the record",
       [](TFakeSources& ASources, TScratchFolder&) {
         // COM4 is refused in the log but running in the record. A link can recover after such a
         // refusal, and the newer record is what counts.
         ASources.Log += TLog().Line(21, u"varnok initialization error: ").Line(21, Document(4)).Bytes;
       },
       true},
      {"one failing", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(4).Phase = TLinkPhase::Failing; },
       false},
      {"one waiting to retry",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(4).Phase = TLinkPhase::Retrying; }, false},
      {"one starting",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).Phase = TLinkPhase::Starting; }, false},
      {"rules failed",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(4).Rules = TRulesPhase::Failed; }, false},
      {"rules being added",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(4).Rules = TRulesPhase::Adding; }, false},
      {"rules not wanted",
       [](TFakeSources& ASources, TScratchFolder&) {
         // With both rules phases off the registers are still up, since no rule is wanted for
         // them.
         ASources.Recorded(3).Rules = TRulesPhase::Off;
         ASources.Recorded(4).Rules = TRulesPhase::Off;
       },
       true},
      {"a register added to the file since the start",
       [](TFakeSources&, TScratchFolder& AFolder) {
         // COM5 is in the file but not in the record. A register that the service has not started
         // counts as down, although the two it does run are up.
         AFolder.Write("tovriksvc.ini", std::string(kTwoRegisters) + kThirdRegister);
       },
       false},
      // The running service still runs it; the file speaks for the next start.
      {"a register removed from the file since, up",
       [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", OnlyCom3()); }, true},
      {"a register removed from the file since, failing",
       [](TFakeSources& ASources, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", OnlyCom3());
         // COM4 is no longer in the file, yet the running service still has it, so its failure
         // counts until the settings are applied.
         ASources.Recorded(4).Phase = TLinkPhase::Failing;
       },
       false},
      {"no record", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateExists = false; }, false},
      {"record unreadable",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.StateFailure = u"Отказано в доступе"; }, false},
      {"not a record",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.StateBytes = "[COM3]\r\nComNumber=3\r\n"; }, false},
      {"a record of another process", [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.ProcessId = 4700; },
       false},
      {"a record 3 minutes old",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Clock = Utc(u"2026-12-16T05:03:59.500Z"); }, true},
      {"a record older than 3 minutes",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Clock = Utc(u"2026-12-16T05:03:59.501Z"); }, false},
      {"a record ahead of the clock",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Clock = Utc(u"2026-12-16T04:57:59.500Z"); }, true},
      {"a record more than 3 minutes ahead of the clock (set back)",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Clock = Utc(u"2026-12-16T04:57:59.499Z"); }, false},
      {"a record of an older service, its times local",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.Written = u"16.12.2026 08:00:59.500"; }, false},
      {"the service's process gone",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Process = platform::TProcessLiveness::Ended; }, false},
      {"the service's process not to be asked",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Process = platform::TProcessLiveness::Unknown; }, true},
      {"the service manager tells no process",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.ServiceState.ProcessId = 0; }, false},
      {"the service manager not asked",
       [](TFakeSources& ASources, TScratchFolder&) {
         // The record would pass by itself, but it is believed only together with a service
         // manager that says the service runs.
         ASources.ServiceState.Status = platform::TServiceQueryStatus::AccessDenied;
       },
       false},
      {"library not loaded at this start",
       [](TFakeSources& ASources, TScratchFolder&) {
         // A library error in the log of the current start keeps the exit status at 1, even though
         // the record names both registers as running.
         ASources.Log = TLog().Start().Line(1, u"LoadLibrary error: x", "[ERROR] ").Bytes;
       },
       false},
      // The service runs on with a log that holds only a run before it.
      {"library not loaded at a start stopped since",
       [](TFakeSources& ASources, TScratchFolder&) {
         // The stop banner closes the run to which the error belongs. The service is running now,
         // so the error is about an earlier start and is left out.
         ASources.Log = TLog().Start().Line(1, u"LoadLibrary error: x", "[ERROR] ").Stop().Bytes;
       },
       true},
      {"no register in the file or the record",
       [](TFakeSources& ASources, TScratchFolder& AFolder) {
         // The semicolon makes the COM3 heading a comment, so the file has no device. An empty
         // list must not pass as "every register is up".
         AFolder.Write("tovriksvc.ini", "[settings]\r\nLog=1\r\n;[COM3]\r\n");
         ASources.Record.Registers.clear();
       },
       false},
      {"a skipped section",
       [](TFakeSources&, TScratchFolder& AFolder) {
         // The section lacks keys that a device needs. The service would skip it, so the exit
         // status is 1 although both complete registers are up.
         AFolder.Write("tovriksvc.ini", std::string(kTwoRegisters) + "[COM5]\r\nTCPPort=7781\r\n");
       },
       false},
  };
  for (const auto& c : cases) {
    // Undoes the case before. Without this, a stopped service or a changed file would carry over
    // into the following rows.
    SetUp();
    c.Change(FSources, FDir);
    EXPECT_EQ(AllUp(GatherStatus(FSources)), c.Up) << c.Name;
    TRecordingOutput out;
    // The verdict is checked in three places for one case: the result of AllUp, the exit status,
    // and the last member of the JSON. They have to agree, since scripts may read either of the
    // last two.
    EXPECT_EQ(RunStatus(true, out, FSources), c.Up ? 0 : 1) << c.Name;
    EXPECT_NE(out.OutText.find(c.Up ? u",\"Up\":true}\n" : u",\"Up\":false}\n"), String::npos) << c.Name;
  }
}

// The last line says why the exit status is 1.
TEST_F(TCfgStatus, VerdictSaysWhy) {
  // When several reasons hold at once the verdict gives one. A stopped service comes before its
  // missing record, a library error comes before a missing record, and so does a file without any
  // device.
  const struct {
    const char* Name;
    TChange Change;
    const char16_t* Verdict;
  } cases[] = {
      {"all up", [](TFakeSources&, TScratchFolder&) {}, u"Итог: служба работает, все устройства запущены\n"},
      {"log off", [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", WithLog("Log=0")); },
       u"Итог: служба работает, все устройства запущены\n"},
      {"stopped",
       [](TFakeSources& ASources, TScratchFolder&) {
         // The process is set to 0 together with the stopped state, which is how a service without
         // a process is described throughout these tests.
         ASources.ServiceState = {platform::TServiceQueryStatus::Found, platform::TServiceRunState::Stopped, 0};
         ASources.StateExists = false;
       },
       u"Итог: служба не работает\n"},
      {"no record", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateExists = false; },
       u"Итог: состояние устройств неизвестно: файл не найден\n"},
      {"record unreadable",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.StateFailure = u"Отказано в доступе"; },
       u"Итог: состояние устройств неизвестно: не удалось прочитать файл: Отказано в доступе\n"},
      {"not a record", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateBytes = "x"; },
       u"Итог: состояние устройств неизвестно: в файле нет записи службы о её процессе\n"},
      {"left by a crash", [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.ProcessId = 4700; },
       u"Итог: состояние устройств неизвестно: файл записан процессом 4700, а службу выполняет процесс 4711: он "
       u"остался от прежнего запуска, завершившегося сбоем\n"},
      {"the service manager tells no process",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.ServiceState.ProcessId = 0; },
       u"Итог: состояние устройств неизвестно: файл записан процессом 4711, а процесс службы диспетчер служб не "
       u"сообщает: текущий ли файл, не узнать\n"},
      {"library missing",
       [](TFakeSources& ASources, TScratchFolder&) {
         // Both the library error and the missing record would give exit status 1. The library is
         // the one that the verdict has to name.
         ASources.Log = TLog().Start().Line(1, u"LoadLibrary error: x", "[ERROR] ").Bytes;
         ASources.StateExists = false;
       },
       u"Итог: сетевая библиотека не загружена\n"},
      {"two down",
       [](TFakeSources& ASources, TScratchFolder&) {
         // One register is down by its link and the other by its rules. Both belong in the same
         // list, in the order of their numbers here.
         ASources.Recorded(3).Phase = TLinkPhase::Failing;
         ASources.Recorded(4).Rules = TRulesPhase::Failed;
       },
       u"Итог: не запущены устройства COM3, COM4\n"},
      {"added since the start",
       [](TFakeSources&, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", std::string(kTwoRegisters) + kThirdRegister);
       },
       u"Итог: не запущены устройства COM5\n"},
      {"removed since the start and down",
       [](TFakeSources& ASources, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", OnlyCom3());
         ASources.Recorded(4).Phase = TLinkPhase::Retrying;
       },
       u"Итог: не запущены устройства COM4\n"},
      {"no register, no record",
       [](TFakeSources& ASources, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", "[settings]\r\nLog=0\r\n");
         ASources.StateExists = false;
       },
       u"Итог: в файле настроек нет ни одного устройства, связь не запущена\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Change(FSources, FDir);
    // Built from the facts directly, so this checks the wording without the command's output and
    // exit status.
    const String text = StatusText(GatherStatus(FSources));
    const size_t last = text.rfind(u"Итог: ");
    // Stops the test if there is no verdict, because substr would throw on npos. The comparison
    // below runs to the end of the text, so it also proves that nothing follows the verdict.
    ASSERT_NE(last, String::npos) << c.Name;
    EXPECT_EQ(text.substr(last), c.Verdict) << c.Name;
  }
}

// Each register as the record has it, then what the log adds: its start and
// the document the library refused.
TEST_F(TCfgStatus, TextShowsEachRegisterAsTheRecordHasIt) {
  MakeWaiting(FSources.Recorded(4), 3, u"varnok initialization error", u"2026-12-16T05:00:29.990Z", 60,
              u"netsh: отказано в доступе");
  // COM6 is in the record and not in the file. It is up, with no rules wanted, so it appears among
  // the pending changes but not in the verdict, which names only COM4.
  TRegisterStateRecord removed = RecordedRegister(6, 7790);
  removed.Rules = TRulesPhase::Off;
  FSources.Record.Registers.push_back(removed);
  // The appended document is that of COM4 on thread 21. The log section lists COM4 with it and has
  // no line for COM3, which started without trouble.
  FSources.Log += TLog().Line(21, u"varnok initialization error: ").Line(21, Document(4)).Bytes;
  FSources.Event.Status = platform::TEventLogReadStatus::Found;
  // The first number is the entry's type; 4 comes out as the Russian word for information. The
  // text is repeated as it stands.
  FSources.Event.Entry = {4, 1, u"16.12.2026 08:00:02", u"Служба запущена"};
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(false, out, FSources), 1);
  // The whole output is compared, so a new line or changed order in the report shows up here. The
  // retry time is worked out from Since and the wait: 08:00:30 plus 60 seconds is 08:01:30.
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
            u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, записан 16.12.2026 08:00:59.500\n"
            u"Настройки применены: 16.12.2026 08:00:00.500\n"
            u"Изменения файла настроек не применены к устройствам COM6; применить: tovrikcfg apply\n"
            u"  COM3: связь работает с 16.12.2026 08:00:01.000, попыток запуска: 1; правила брандмауэра: добавлены\n"
            u"  COM4: ждёт повторной попытки с 16.12.2026 08:00:30.000, попыток запуска: 3, последняя ошибка: varnok "
            u"initialization error (16.12.2026 08:00:29.990), следующая попытка: 16.12.2026 08:01:30.000; правила "
            u"брандмауэра: не добавлены, служба пробует снова: netsh: отказано в доступе\n"
            u"  COM6: связь работает с 16.12.2026 08:00:01.000, попыток запуска: 1; правила брандмауэра: не нужны "
            u"(AddFirewallRule=0); этого устройства уже нет в файле настроек, после перезапуска служба его не "
            u"запустит\n"
            u"Журнал: C:\\Program Files\\Tovrik\\tovrikservice.log (включён)\n"
            u"Последний запуск по журналу: 16.12.2026 08:00:00.010, версия 1.0.0.1\n"
            u"  COM4: библиотека отказала в инициализации связи (varnok initialization error), документ связи: " +
                Document(4) +
                u"\n"
                u"Журнал событий, последний запуск: 16.12.2026 08:00:02, сведения: Служба запущена\n"
                u"Итог: не запущены устройства COM4\n");
  EXPECT_EQ(out.ErrText, u"");
}

// Every phase of a link and of its rules in the text's words and the record's
// own in the JSON; up only when running with the rules in place or not wanted.
TEST_F(TCfgStatus, EachPhaseInWords) {
  // Some rows give a part of the line, others go on to its "\n". Where the line end is included,
  // nothing may follow the phrase: rules that failed with no reason given must end without a colon
  // and an empty reason.
  const struct {
    TLinkPhase Phase;
    TRulesPhase Rules;
    const char16_t* Text;
    const char16_t* Json;
    bool Up;
  } cases[] = {
      {TLinkPhase::Starting, TRulesPhase::Adding,
       u"связь запускается с 16.12.2026 08:00:01.000, попыток запуска: 1; "
       u"правила брандмауэра: добавляются",
       u"\"State\":\"starting\"", false},
      {TLinkPhase::Running, TRulesPhase::InPlace,
       u"связь работает с 16.12.2026 08:00:01.000, попыток запуска: 1; "
       u"правила брандмауэра: добавлены",
       u"\"State\":\"running\"", true},
      {TLinkPhase::Running, TRulesPhase::Off, u"правила брандмауэра: не нужны (AddFirewallRule=0)",
       u"\"Rules\":\"off\"", true},
      {TLinkPhase::Running, TRulesPhase::Adding, u"правила брандмауэра: добавляются", u"\"Rules\":\"adding\"", false},
      // A disabled firewall filters nothing: no rule is needed, the register is up.
      {TLinkPhase::Running, TRulesPhase::FirewallDisabled,
       u"правила брандмауэра: не нужны, брандмауэр Windows отключён\n", u"\"Rules\":\"firewall disabled\"", true},
      {TLinkPhase::Running, TRulesPhase::Failed, u"правила брандмауэра: не добавлены, служба пробует снова\n",
       u"\"Rules\":\"failed\",\"RulesError\":null", false},
      {TLinkPhase::Failing, TRulesPhase::InPlace, u"связь возвращает ошибки с ", u"\"State\":\"failing\"", false},
      {TLinkPhase::Retrying, TRulesPhase::InPlace, u"ждёт повторной попытки с ", u"\"State\":\"waiting to retry\"",
       false},
      {TLinkPhase::Stopped, TRulesPhase::InPlace, u"связь остановлена с ", u"\"State\":\"stopped\"", false},
      {TLinkPhase::GivenUp, TRulesPhase::InPlace, u"связь не остановилась вовремя и оставлена с ",
       u"\"State\":\"given up\"", false},
  };
  for (const auto& c : cases) {
    SetUp();
    FSources.Recorded(4).Phase = c.Phase;
    FSources.Recorded(4).Rules = c.Rules;
    TRecordingOutput text, json;
    EXPECT_EQ(RunStatus(false, text, FSources), c.Up ? 0 : 1) << Utf16ToUtf8(c.Text);
    EXPECT_NE(text.OutText.find(u"  COM4: "), String::npos);
    // The search starts at COM4's own line, so the words in COM3's line above it, which stays at
    // running, cannot satisfy it.
    EXPECT_NE(text.OutText.find(c.Text, text.OutText.find(u"  COM4: ")), String::npos) << Utf16ToUtf8(text.OutText);
    EXPECT_EQ(RunStatus(true, json, FSources), c.Up ? 0 : 1) << Utf16ToUtf8(c.Text);
    // Despite its name this is where the Registers array begins, at COM3. Searching from there
    // passes the earlier Devices array, which has an object for ComNumber 4 as well. The first
    // match is the record's array, since the log's own Registers come later in the output.
    const size_t com4 = json.OutText.find(u"\"Registers\":[{\"ComNumber\":3,");
    ASSERT_NE(com4, String::npos);
    EXPECT_NE(
        json.OutText.find(u"{\"ComNumber\":4,\"InSettings\":true,\"Up\":" + String(c.Up ? u"true" : u"false"), com4),
        String::npos)
        << Utf16ToUtf8(json.OutText);
    EXPECT_NE(json.OutText.find(c.Json, com4), String::npos) << Utf16ToUtf8(json.OutText);
  }
}

// The record's age is counted in UTC: whatever the zone says of the same
// instants (summer or winter time, another zone), a record half a minute old
// is fresh and one four minutes old is not. Only the times shown follow it.
TEST_F(TCfgStatus, AgeCountedInUtcWhateverTheLocalClockSays) {
  // The same instant, 05:00:59.500 UTC, is shown as 08:00:59.500 at +3, 09:00:59.500 at +4 and
  // 00:00:59.500 at -5. The exit status has to be the same in all three zones.
  const struct {
    const char* Name;
    int64_t OffsetHours;
    const char16_t* Written;  // as shown
  } zones[] = {
      {"Moscow", 3, u"16.12.2026 08:00:59.500"},
      {"summer time moved on an hour", 4, u"16.12.2026 09:00:59.500"},
      {"a zone behind UTC", -5, u"16.12.2026 00:00:59.500"},
  };
  for (const auto& z : zones) {
    for (const bool old : {false, true}) {
      SetUp();
      const int64_t offset = z.OffsetHours * 3600 * 1000;
      // The offset is captured by value, because the function is kept in FSources and called after
      // this line.
      FSources.Zone = [offset](int64_t AUtc) { return platform::CalendarTime(AUtc + offset); };
      // Exactly four minutes after the record was written, which is past the limit in any zone.
      // Without this line the clock stays at 30.5 seconds after it.
      if (old) FSources.Clock = Utc(u"2026-12-16T05:04:59.500Z");
      TRecordingOutput out;
      EXPECT_EQ(RunStatus(false, out, FSources), old ? 1 : 0) << z.Name;
      const String written = u"tovriksvc.state, записан " + String(z.Written);
      // When fresh, the line ends straight after the time, so the "\n" proves that no complaint
      // follows. When old, the reason repeats the same local time.
      EXPECT_NE(out.OutText.find(written + (old ? u"; состояние устройств неизвестно: файл записан в " +
                                                      String(z.Written) + u", больше 3 минут назад"
                                                : u"\n")),
                String::npos)
          << z.Name << (old ? ", old\n" : ", fresh\n") << Utf16ToUtf8(out.OutText);
    }
  }
}

// A record of an older service holds local times: it reads, its times are
// shown as they are, and since its age cannot be told no register counts.
TEST_F(TCfgStatus, RecordOfAnOlderServiceHasNoKnownAge) {
  // No Z and the day first: the local form. It is shown unchanged, whereas a UTC stamp would be
  // moved by three hours.
  FSources.Record.Written = u"16.12.2026 08:00:59.500";
  FSources.Record.Applied = u"16.12.2026 08:00:00.500";
  FSources.Recorded(3).Since = u"16.12.2026 08:00:01.000";
  TRecordingOutput text, json;
  EXPECT_EQ(RunStatus(false, text, FSources), 1);
  EXPECT_NE(text.OutText.find(u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, записан 16.12.2026 "
                              u"08:00:59.500; состояние устройств неизвестно: время записи файла (16.12.2026 "
                              u"08:00:59.500) не в UTC, так пишет его прежняя версия службы: свежесть файла не "
                              u"узнать\n"),
            String::npos)
      << Utf16ToUtf8(text.OutText);
  // The colon matters in this search: the device list prints "  COM3 TCPPort=" with none, so only
  // a line about the register's state would match.
  EXPECT_EQ(text.OutText.find(u"  COM3: "), String::npos);
  EXPECT_NE(text.OutText.find(u"Итог: состояние устройств неизвестно: время записи файла"), String::npos);
  EXPECT_EQ(RunStatus(true, json, FSources), 1);
  EXPECT_NE(json.OutText.find(u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":\"время записи"),
            String::npos)
      << Utf16ToUtf8(json.OutText);
  // No time at all: the same.
  SetUp();
  // An empty stamp gives its own reason, apart from the one for a local time, and the same exit
  // status.
  FSources.Record.Written.clear();
  TRecordingOutput none;
  EXPECT_EQ(RunStatus(false, none, FSources), 1);
  EXPECT_NE(none.OutText.find(u"состояние устройств неизвестно: в файле нет времени его записи"), String::npos)
      << Utf16ToUtf8(none.OutText);
}

// The service manager names a process that has ended (under Wine after a
// kill): its fresh-looking record counts for nothing, the text and the JSON
// say so, and the exit status is 1, while it runs or still starts.
TEST_F(TCfgStatus, ProcessTheServiceManagerNamesHasEnded) {
  // Both states are run because a service that is starting could otherwise be excused with
  // "starting", even though its process is gone.
  for (const auto state : {platform::TServiceRunState::Running, platform::TServiceRunState::StartPending}) {
    SetUp();
    FSources.ServiceState.State = state;
    FSources.Process = platform::TProcessLiveness::Ended;
    TRecordingOutput text, json;
    EXPECT_EQ(RunStatus(false, text, FSources), 1);
    // One report asks about the process once. This has to be checked before the JSON run below,
    // which adds a question of its own.
    EXPECT_EQ(FSources.ProcessesAsked, std::vector<uint32_t>{4711});
    const String& out = text.OutText;
    EXPECT_NE(out.find(u", процесс 4711\nПроцесса 4711 нет: служба завершилась сбоем, хотя диспетчер служб считает её "
                       u"работающей\n"),
              String::npos)
        << Utf16ToUtf8(out);
    EXPECT_NE(out.find(u"состояние устройств неизвестно: файл записан процессом 4711, а процесса службы 4711 больше "
                       u"нет: служба завершилась сбоем, хотя диспетчер служб считает её работающей\n"),
              String::npos)
        << Utf16ToUtf8(out);
    EXPECT_EQ(out.find(u"  COM3: "), String::npos) << Utf16ToUtf8(out);
    // The verdict names the ended process and not the unknown state of the registers, as that is
    // the cause of it.
    EXPECT_EQ(out.substr(out.rfind(u"Итог: ")), u"Итог: служба не работает: её процесс 4711 завершился\n");
    EXPECT_EQ(RunStatus(true, json, FSources), 1);
    EXPECT_NE(json.OutText.find(u"\"ProcessId\":4711,\"ProcessRunning\":false,"), String::npos);
    EXPECT_NE(json.OutText.find(u"\"Registers\":[{\"ComNumber\":3,\"InSettings\":true,\"Up\":false,\"State\":null,"),
              String::npos)
        << Utf16ToUtf8(json.OutText);
    // Holds for the StartPending round too: with its process ended, the service is no longer
    // treated as starting.
    EXPECT_NE(json.OutText.find(u"\"Starting\":false,"), String::npos);
    EXPECT_NE(json.OutText.find(u",\"Up\":false}\n"), String::npos);
  }
  // A stopped service has no process to ask about.
  SetUp();
  // Process 0 means that there is nothing to look up. Both JSON members are then null, where false
  // would claim that a process was found to have ended.
  FSources.ServiceState = {platform::TServiceQueryStatus::Found, platform::TServiceRunState::Stopped, 0};
  TRecordingOutput stopped;
  RunStatus(true, stopped, FSources);
  EXPECT_TRUE(FSources.ProcessesAsked.empty());
  EXPECT_NE(stopped.OutText.find(u"\"ProcessId\":null,\"ProcessRunning\":null,"), String::npos);
}

// The next try of a register waiting to retry: its Since and the wait, across
// a day, a year and a leap day, shown in local time; an older service's local
// Since counted on as it is; none when Since is no time.
TEST(CfgStatusNextTry, SinceAndTheWait) {
  // Worked through for the second row: 20:59:30.250 UTC plus 45 seconds is 21:00:15.250, and three
  // hours more make 00:00:15.250 of the next day. The rows for 2028 and 2027 cross the end of 28
  // February with and without a leap day. The 1970 row has both count and wait at zero and must
  // still give a time, so zero cannot serve as the sign for "none".
  const struct {
    const char16_t* Since;
    int32_t Wait;
    const char16_t* Next;
  } cases[] = {
      {u"2026-12-16T05:00:30.000Z", 60, u"16.12.2026 08:01:30.000"},
      {u"2026-12-16T20:59:30.250Z", 45, u"17.12.2026 00:00:15.250"},
      {u"2026-12-31T20:59:50.000Z", 15, u"01.01.2027 00:00:05.000"},
      {u"2028-02-28T20:59:00.999Z", 60, u"29.02.2028 00:00:00.999"},
      {u"2027-02-28T20:59:00.000Z", 60, u"01.03.2027 00:00:00.000"},
      {u"2000-02-29T09:00:00.000Z", 86400, u"01.03.2000 12:00:00.000"},
      {u"1970-01-01T00:00:00.000Z", 0, u"01.01.1970 03:00:00.000"},
      {u"16.12.2026 23:59:30.250", 45, u"17.12.2026 00:00:15.250"},
      {u"not a stamp", 60, u""},
      {u"", 60, u""},
  };
  // Only the zone of this object is used, so it needs no settings file and no SetUp.
  TFakeSources moscow;
  for (const auto& c : cases) {
    TRegisterStateRecord r;
    r.Phase = TLinkPhase::Retrying;
    r.Since = c.Since;
    r.RetryInSeconds = c.Wait;
    EXPECT_EQ(NextTry(r, moscow), c.Next) << Utf16ToUtf8(c.Since);
    // Since and the wait stay filled in, so the empty result comes from the phase alone: there is
    // no next try to show unless the register is waiting for one.
    r.Phase = TLinkPhase::Failing;
    EXPECT_EQ(NextTry(r, moscow), u"") << Utf16ToUtf8(c.Since);
  }
}

// Summer time ends at 01:00 UTC on 25.10.2026 in central Europe: a wait that
// begins at 02:59:30 summer time ends at 02:00:30 winter time, a minute later.
TEST(CfgStatusNextTry, CountedInUtcAcrossTheEndOfSummerTime) {
  TFakeSources berlin;
  const int64_t end = Utc(u"2026-10-25T01:00:00.000Z");
  // Two hours are added before the change and one from that instant on. The test is made on the
  // UTC value passed in, so each of the two times gets the offset of its own moment.
  berlin.Zone = [end](int64_t AUtc) { return platform::CalendarTime(AUtc + (AUtc < end ? 2 : 1) * 3600 * 1000); };
  TRegisterStateRecord r;
  r.Phase = TLinkPhase::Retrying;
  r.Since = u"2026-10-25T00:59:30.000Z";
  r.RetryInSeconds = 60;
  EXPECT_EQ(ShownTime(r.Since, berlin), u"25.10.2026 02:59:30.000");
  // 00:59:30 UTC plus 60 seconds is 01:00:30 UTC, already in winter time, hence 02:00:30. Adding
  // the wait to the local 02:59:30 would give 03:00:30.
  EXPECT_EQ(NextTry(r, berlin), u"25.10.2026 02:00:30.000");
}

// A record that is missing, unreadable or left by another process makes no
// register up: it names why, and each row has no state.
TEST_F(TCfgStatus, RecordNotFreshSaysWhy) {
  // A record that could be read still has its time shown, even when it is not believed; a file
  // that is absent or cannot be read gives null. A foreign process is worded in two ways,
  // depending on whether another process runs the service or the service is stopped.
  const struct {
    const char* Name;
    TChange Change;
    const char16_t* Text;
    const char16_t* Json;
  } cases[] = {
      {"left by a crash", [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.ProcessId = 4700; },
       u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, записан 16.12.2026 08:00:59.500; состояние "
       u"устройств неизвестно: файл записан процессом 4700, а службу выполняет процесс 4711: он остался от прежнего "
       u"запуска, завершившегося сбоем\n",
       u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":\"файл записан процессом 4700, а службу "
       u"выполняет процесс 4711: он остался от прежнего запуска, завершившегося сбоем\""},
      {"left by a crash, the service stopped",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState = {platform::TServiceQueryStatus::Found, platform::TServiceRunState::Stopped, 0};
       },
       u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, записан 16.12.2026 08:00:59.500; состояние "
       u"устройств неизвестно: файл записан процессом 4711, а служба не работает: он остался от запуска, "
       u"завершившегося сбоем\n",
       u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":\"файл записан процессом 4711, а служба не "
       u"работает: он остался от запуска, завершившегося сбоем\""},
      {"not rewritten for more than 3 minutes",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Clock = Utc(u"2026-12-16T05:04:00.000Z"); },
       u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, записан 16.12.2026 08:00:59.500; состояние "
       u"устройств неизвестно: файл записан в 16.12.2026 08:00:59.500, больше 3 минут назад, а служба обновляет его "
       u"раз в минуту: она не отвечает\n",
       u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":\"файл записан в 16.12.2026 08:00:59.500, "
       u"больше 3 минут назад, а служба обновляет его раз в минуту: она не отвечает\""},
      {"no record", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateExists = false; },
       u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, состояние устройств неизвестно: файл не "
       u"найден\n",
       u"\"StateWritten\":null,\"StateError\":\"файл не найден\""},
      {"unreadable", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateFailure = u"Отказано в доступе"; },
       u"Файл состояния: C:\\Program Files\\Tovrik\\tovriksvc.state, состояние устройств неизвестно: не удалось "
       u"прочитать файл: Отказано в доступе\n",
       u"\"StateWritten\":null,\"StateError\":\"не удалось прочитать файл: Отказано в доступе\""},
  };
  for (const auto& c : cases) {
    SetUp();
    // After this the record does not count. The devices still come from the settings file, which
    // is why the JSON lists a row for each, with nulls in it.
    c.Change(FSources, FDir);
    TRecordingOutput text, json;
    EXPECT_EQ(RunStatus(false, text, FSources), 1) << c.Name;
    EXPECT_NE(text.OutText.find(c.Text), String::npos) << c.Name << "\n" << Utf16ToUtf8(text.OutText);
    // No register line: nothing is known of them.
    EXPECT_EQ(text.OutText.find(u"  COM3: "), String::npos) << c.Name;
    EXPECT_EQ(RunStatus(true, json, FSources), 1) << c.Name;
    // The expected piece runs from the state file to the start of Devices. It also proves that the
    // time of applying and the pending list are withheld, since both would come from a record that
    // is not believed.
    EXPECT_NE(
        json.OutText.find(u"\"StateFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.state\"," + String(c.Json) +
                          u",\"SettingsApplied\":null,\"SettingsPending\":null,\"PendingRegisters\":[],\"Devices\":"),
        String::npos)
        << c.Name << "\n"
        << Utf16ToUtf8(json.OutText);
    EXPECT_NE(json.OutText.find(u"\"Registers\":[{\"ComNumber\":3,\"InSettings\":true,\"Up\":false,\"State\":null,"
                                u"\"Since\":null,\"Attempts\":null,\"LastError\":null,\"LastErrorTime\":null,"
                                u"\"NextTry\":null,\"Rules\":null,\"RulesError\":null},{\"ComNumber\":4,"),
              String::npos)
        << c.Name << "\n"
        << Utf16ToUtf8(json.OutText);
  }
  // Without the executable there is no file to look for.
  SetUp();
  // The other files are named from the executable's folder, so without it neither settings, state
  // nor log can be asked for. The lists in the JSON are then empty, and Asked stays empty too.
  FSources.Binary.Status = platform::TServiceQueryStatus::AccessDenied;
  TRecordingOutput json;
  EXPECT_EQ(RunStatus(true, json, FSources), 1);
  EXPECT_NE(
      json.OutText.find(u"\"StateFile\":null,\"StateWritten\":null,\"StateError\":\"исполняемый файл службы "
                        u"неизвестен, а файл лежит рядом с ним\",\"SettingsApplied\":null,\"SettingsPending\":null,"
                        u"\"PendingRegisters\":[],\"Devices\":[],\"Registers\":[],"),
      String::npos)
      << Utf16ToUtf8(json.OutText);
  EXPECT_TRUE(FSources.Asked.empty());
}

// Without a log (off, deleted, or its start banner rotated away) status still
// judges, and says only what it knows of the log.
TEST_F(TCfgStatus, LogOffOrGoneStillJudges) {
  // Each expected piece ends with the start of the event log's line. This shows that the log
  // section has nothing more in it, neither a last start nor register lines.
  const struct {
    const char* Name;
    TChange Change;
    const char16_t* LogLines;
  } cases[] = {
      {"off", [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", WithLog("Log=0")); },
       u"Журнал: C:\\Program Files\\Tovrik\\tovrikservice.log (выключен, Log=0)\nЖурнал событий"},
      {"deleted", [](TFakeSources& ASources, TScratchFolder&) { ASources.LogExists = false; },
       u"Журнал: C:\\Program Files\\Tovrik\\tovrikservice.log (включён)\n"
       u"Не удалось прочитать журнал: файл журнала не найден\nЖурнал событий"},
      {"banner rotated away",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Log = TLog().Line(20, u"varnok run error -3").Bytes; },
       u"Журнал: C:\\Program Files\\Tovrik\\tovrikservice.log (включён)\n"
       u"В журнале нет записи о запуске службы\nЖурнал событий"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Change(FSources, FDir);
    TRecordingOutput out;
    // Exit status 0 in all three cases: the record has both registers up, and the log's absence is
    // reported without changing that.
    EXPECT_EQ(RunStatus(false, out, FSources), 0) << c.Name;
    EXPECT_NE(out.OutText.find(c.LogLines), String::npos) << c.Name << "\n" << Utf16ToUtf8(out.OutText);
    EXPECT_NE(out.OutText.find(u"  COM4: связь работает с "), String::npos) << c.Name;
    EXPECT_NE(out.OutText.find(u"Итог: служба работает, все устройства запущены\n"), String::npos) << c.Name;
  }
}

// The log off and every register running with its rules in place: exit 0, and
// each register as the record has it, with nothing from the log.
TEST_F(TCfgStatus, JsonWithTheLogOff) {
  // The log's bytes are still set in the sources. With Log=0 they must not be used, so LastStart
  // is expected to be null.
  FDir.Write("tovriksvc.ini", WithLog("Log=0"));
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(true, out, FSources), 0);
  // The output is compared as a whole, which fixes the names, the order and the presence of
  // members. Devices holds what the file says, Registers what the record says, and members without
  // a value are written as null and not left out.
  EXPECT_EQ(
      out.OutText,
      u"{\"Service\":\"tovrikservice\",\"State\":\"running\",\"ProcessId\":4711,\"ProcessRunning\":true,"
      u"\"Executable\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.exe\","
      u"\"SettingsFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.ini\","
      u"\"Recovery\":{\"ResetPeriodSeconds\":86400,\"Actions\":[{\"Type\":\"restart\",\"DelayMs\":60000},"
      u"{\"Type\":\"restart\",\"DelayMs\":60000},{\"Type\":\"none\",\"DelayMs\":0}],\"OnNonCrashFailures\":true},"
      u"\"SettingsError\":null,"
      u"\"Log\":false,\"LogFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovrikservice.log\",\"LogError\":null,"
      u"\"StateFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.state\","
      u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":null,"
      u"\"SettingsApplied\":\"16.12.2026 08:00:00.500\",\"SettingsPending\":false,\"PendingRegisters\":[],"
      u"\"Devices\":[{\"ComNumber\":3,\"TCPPort\":7777,\"TCPPortKKT\":7778,\"SocksPort\":1080,\"IP\":\"10.0.3.1\","
      u"\"IPKKT\":\"10.0.3.2\",\"DNS\":\"8.8.8.8\"},{\"ComNumber\":4,\"TCPPort\":7779,\"TCPPortKKT\":7778,"
      u"\"SocksPort\":1080,\"IP\":\"10.0.4.1\",\"IPKKT\":\"10.0.4.2\",\"DNS\":\"8.8.8.8\"}],"
      u"\"Registers\":[{\"ComNumber\":3,\"InSettings\":true,\"Up\":true,\"State\":\"running\","
      u"\"Since\":\"16.12.2026 08:00:01.000\",\"Attempts\":1,\"LastError\":null,\"LastErrorTime\":null,"
      u"\"NextTry\":null,\"Rules\":\"in place\",\"RulesError\":null},"
      u"{\"ComNumber\":4,\"InSettings\":true,\"Up\":true,\"State\":\"running\","
      u"\"Since\":\"16.12.2026 08:00:01.000\",\"Attempts\":1,\"LastError\":null,\"LastErrorTime\":null,"
      u"\"NextTry\":null,\"Rules\":\"in place\",\"RulesError\":null}],"
      u"\"LastStart\":null,\"EventLog\":{\"Status\":\"unavailable\",\"Error\":null},\"Starting\":false,"
      u"\"SkippedSections\":[],\"Up\":true}\n");
}

// The log's account of the last start keeps its members, with Up as the
// record has it; the record's rows carry a waiting register's every member.
TEST_F(TCfgStatus, JsonHoldsTheSame) {
  // This line comes from a new TLog, so it is stamped .000, before the start it follows. The
  // reader goes by position: the error counts for the last start, and its time is expected as
  // 08:00:00.000.
  FSources.Log += TLog().Line(21, u"varnok run error -5").Bytes;
  // The next try is 08:00:30 plus 30 seconds, 08:01:00. The quotes in the rules' error are there
  // to be escaped in the JSON.
  MakeWaiting(FSources.Recorded(4), 2, u"varnok run error -5", u"2026-12-16T05:00:00.000Z", 30, u"netsh: \"нет прав\"");
  // COM6 comes after the file's registers in the output, with InSettings false, and makes the
  // settings pending. The log never saw it, so it has no row under LastStart.
  FSources.Record.Registers.push_back(RecordedRegister(6, 7790));
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(true, out, FSources), 1);
  EXPECT_EQ(
      out.OutText,
      u"{\"Service\":\"tovrikservice\",\"State\":\"running\",\"ProcessId\":4711,\"ProcessRunning\":true,"
      u"\"Executable\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.exe\","
      u"\"SettingsFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.ini\","
      u"\"Recovery\":{\"ResetPeriodSeconds\":86400,\"Actions\":[{\"Type\":\"restart\",\"DelayMs\":60000},"
      u"{\"Type\":\"restart\",\"DelayMs\":60000},{\"Type\":\"none\",\"DelayMs\":0}],\"OnNonCrashFailures\":true},"
      u"\"SettingsError\":null,"
      u"\"Log\":true,\"LogFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovrikservice.log\",\"LogError\":null,"
      u"\"StateFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.state\","
      u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":null,"
      u"\"SettingsApplied\":\"16.12.2026 08:00:00.500\",\"SettingsPending\":true,\"PendingRegisters\":[6],"
      u"\"Devices\":[{\"ComNumber\":3,\"TCPPort\":7777,\"TCPPortKKT\":7778,\"SocksPort\":1080,\"IP\":\"10.0.3.1\","
      u"\"IPKKT\":\"10.0.3.2\",\"DNS\":\"8.8.8.8\"},{\"ComNumber\":4,\"TCPPort\":7779,\"TCPPortKKT\":7778,"
      u"\"SocksPort\":1080,\"IP\":\"10.0.4.1\",\"IPKKT\":\"10.0.4.2\",\"DNS\":\"8.8.8.8\"}],"
      u"\"Registers\":[{\"ComNumber\":3,\"InSettings\":true,\"Up\":true,\"State\":\"running\","
      u"\"Since\":\"16.12.2026 08:00:01.000\",\"Attempts\":1,\"LastError\":null,\"LastErrorTime\":null,"
      u"\"NextTry\":null,\"Rules\":\"in place\",\"RulesError\":null},"
      u"{\"ComNumber\":4,\"InSettings\":true,\"Up\":false,\"State\":\"waiting to retry\","
      u"\"Since\":\"16.12.2026 08:00:30.000\",\"Attempts\":2,\"LastError\":\"varnok run error -5\","
      u"\"LastErrorTime\":\"16.12.2026 08:00:00.000\",\"NextTry\":\"16.12.2026 08:01:00.000\",\"Rules\":\"failed\","
      u"\"RulesError\":\"netsh: \\\"нет прав\\\"\"},"
      u"{\"ComNumber\":6,\"InSettings\":false,\"Up\":true,\"State\":\"running\","
      u"\"Since\":\"16.12.2026 08:00:01.000\",\"Attempts\":1,\"LastError\":null,\"LastErrorTime\":null,"
      u"\"NextTry\":null,\"Rules\":\"in place\",\"RulesError\":null}],"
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

// Every member that the common case leaves empty: a stopped service that left
// its record, a refused register, one stopped with run errors, one no longer
// in the file, a library error, a skipped section, the event log's entry and
// texts to escape.
TEST_F(TCfgStatus, JsonOfEveryKindOfEntry) {
  // The log path is absolute and is used as written; its quote has to be escaped. The COM5 section
  // can simply be appended because the text ends with a line end, and it is skipped for its first
  // absent key, TCPPortKKT.
  FDir.Write("tovriksvc.ini", WithLog("Log=1\r\nLogFile=C:\\l\"og\\t.log") + "[COM5]\r\nTCPPort=7781\r\n");
  FSources.ServiceState = {platform::TServiceQueryStatus::Found, platform::TServiceRunState::Stopped, 0};
  // With the service stopped, the record is one that a run left behind: its time is still shown,
  // but the registers' members are null.
  FSources.Record.ProcessId = 4700;
  // At ten milliseconds a line the run error is stamped .080, the stop title .150 and COM3's own
  // stop .170, so the service's stop time and the register's differ. COM4 is in the file but not
  // in this log, hence "not started"; COM6 is the reverse, refused and with InSettings false.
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
  // Covers the action names that the usual settings do not use, a delay of zero, and the flag for
  // other failures set to false.
  FSources.RecoveryActions.Recovery = {
      60, {{platform::TRecoveryActionType::RunCommand, 0}, {platform::TRecoveryActionType::Reboot, 120000}}, false};
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(true, out, FSources), 1);
  EXPECT_EQ(
      out.OutText,
      u"{\"Service\":\"tovrikservice\",\"State\":\"stopped\",\"ProcessId\":null,\"ProcessRunning\":null,"
      u"\"Executable\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.exe\","
      u"\"SettingsFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.ini\","
      u"\"Recovery\":{\"ResetPeriodSeconds\":60,\"Actions\":[{\"Type\":\"run command\","
      u"\"DelayMs\":0},{\"Type\":\"reboot\",\"DelayMs\":120000}],\"OnNonCrashFailures\":false},"
      u"\"SettingsError\":null,\"Log\":true,\"LogFile\":\"C:\\\\l\\\"og\\\\t.log\","
      u"\"LogError\":null,\"StateFile\":\"C:\\\\Program Files\\\\Tovrik\\\\tovriksvc.state\","
      u"\"StateWritten\":\"16.12.2026 08:00:59.500\",\"StateError\":\"файл записан процессом 4700, а служба не "
      u"работает: он остался от запуска, завершившегося сбоем\","
      u"\"SettingsApplied\":null,\"SettingsPending\":null,\"PendingRegisters\":[],"
      u"\"Devices\":[{\"ComNumber\":3,\"TCPPort\":7777,\"TCPPortKKT\":7778,"
      u"\"SocksPort\":1080,\"IP\":\"10.0.3.1\",\"IPKKT\":\"10.0.3.2\",\"DNS\":\"8.8.8.8\"},"
      u"{\"ComNumber\":4,\"TCPPort\":7779,\"TCPPortKKT\":7778,\"SocksPort\":1080,"
      u"\"IP\":\"10.0.4.1\",\"IPKKT\":\"10.0.4.2\",\"DNS\":\"8.8.8.8\"}],"
      u"\"Registers\":[{\"ComNumber\":3,\"InSettings\":true,\"Up\":false,\"State\":null,\"Since\":null,"
      u"\"Attempts\":null,\"LastError\":null,\"LastErrorTime\":null,\"NextTry\":null,\"Rules\":null,"
      u"\"RulesError\":null},{\"ComNumber\":4,\"InSettings\":true,\"Up\":false,\"State\":null,\"Since\":null,"
      u"\"Attempts\":null,\"LastError\":null,\"LastErrorTime\":null,\"NextTry\":null,\"Rules\":null,"
      u"\"RulesError\":null}],"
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
  // When the status is not Found, the State given with it has no meaning. It is set to Running in
  // those rows to show that it is not reported.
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
    // The whole answer is replaced in each round, so SetUp is not needed. Process 0 keeps the
    // first line free of the process number, which lets it be compared to its end.
    FSources.ServiceState = {c.Status, c.State, 0};
    TRecordingOutput out, json;
    RunStatus(false, out, FSources);
    RunStatus(true, json, FSources);
    EXPECT_EQ(out.OutText.substr(0, out.OutText.find(u'\n')), u"Служба tovrikservice: " + String(c.Text));
    EXPECT_EQ(json.OutText.substr(0, json.OutText.find(u",\"ProcessId\"")),
              u"{\"Service\":\"tovrikservice\",\"State\":\"" + String(c.Json) + u"\"");
  }
  // A type without a word of its own falls back to its number, as 8 does. In the JSON it is still
  // a string.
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

// Sections the service skips are named with the reason, and the exit is 1
// although every register it reads is up.
TEST_F(TCfgStatus, SkippedSectionsAreReported) {
  // COM5 lacks DNS alone. The other section has every key and is skipped for its lower-case name,
  // so the two give different reasons, listed in the order of the file.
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
  // Both registers that are read are up, so the verdict has to give the skipped sections as the
  // reason for exit status 1.
  EXPECT_NE(out.OutText.find(u"Итог: служба пропускает секции файла настроек: [COM5], [com6]\n"), String::npos);
  TRecordingOutput json;
  EXPECT_EQ(RunStatus(true, json, FSources), 1);
  EXPECT_NE(json.OutText.find(u"\"SkippedSections\":[{\"Section\":\"COM5\",\"Reason\":\"нет ключа DNS\"},"
                              u"{\"Section\":\"com6\",\"Reason\":"),
            String::npos)
      << Utf16ToUtf8(json.OutText);
}

// Right after a start request the registers are starting, not "did not start":
// the record may not be written yet, or be the run before's.
TEST_F(TCfgStatus, StartPendingSaysStarting) {
  const String notYet = u"запускается, служба ещё не дошла до этого устройства\n";
  // Com3 and Com4 are the words expected after each register's name. The third case mixes the two:
  // COM3 is taken from the record and COM4, which the record does not have yet, gets the general
  // phrase.
  const struct {
    const char* Name;
    TChange Change;
    String Com3;
    String Com4;
  } cases[] = {
      {"no record yet", [](TFakeSources& ASources, TScratchFolder&) { ASources.StateExists = false; }, notYet, notYet},
      {"the record of the run before",
       [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.ProcessId = 4700; }, notYet, notYet},
      {"the first register starting",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.Recorded(3).Phase = TLinkPhase::Starting;
         // Removes COM4, the last one, as if the service had not reached it yet.
         ASources.Record.Registers.pop_back();
       },
       u"связь запускается с 16.12.2026 08:00:01.000, попыток запуска: 1; правила брандмауэра: добавлены\n", notYet},
  };
  for (const auto& c : cases) {
    SetUp();
    FSources.ServiceState.State = platform::TServiceRunState::StartPending;
    c.Change(FSources, FDir);
    TRecordingOutput out;
    EXPECT_EQ(RunStatus(false, out, FSources), 1) << c.Name;
    EXPECT_NE(out.OutText.find(u"  COM3: " + c.Com3), String::npos) << c.Name << "\n" << Utf16ToUtf8(out.OutText);
    EXPECT_NE(out.OutText.find(u"  COM4: " + c.Com4), String::npos) << c.Name << "\n" << Utf16ToUtf8(out.OutText);
    // While the service is starting, a register without a record must not be reported as one that
    // was not started.
    EXPECT_EQ(out.OutText.find(u"не запускалось"), String::npos) << c.Name;
    EXPECT_NE(out.OutText.find(u"Итог: служба запускается\n"), String::npos) << c.Name;
    TRecordingOutput json;
    RunStatus(true, json, FSources);
    EXPECT_NE(json.OutText.find(u"\"Starting\":true,\"SkippedSections\""), String::npos) << c.Name;
  }
  // The log still holds the run before: it tells nothing of this start.
  SetUp();
  FSources.ServiceState.State = platform::TServiceRunState::StartPending;
  // The stop banner ends the run in the log. The last start found there is thus over, and the
  // report has to say that the log has no entry for the present one.
  FSources.Log += TLog().Stop().Bytes;
  TRecordingOutput starting;
  RunStatus(false, starting, FSources);
  EXPECT_NE(starting.OutText.find(u"Служба запускается, записи об этом запуске в журнале ещё нет\n"), String::npos);
  // Running: a register missing from the record was added to the file since.
  SetUp();
  // The same gap in the record as above, but with the service running. It now means that the file
  // was changed, and the report tells how to apply it.
  FSources.Record.Registers.pop_back();
  TRecordingOutput out;
  EXPECT_EQ(RunStatus(false, out, FSources), 1);
  EXPECT_NE(
      out.OutText.find(u"  COM4: служба его не запускала: файл настроек с ним ещё не применён (tovrikcfg apply)\n"),
      String::npos);
  TRecordingOutput json;
  RunStatus(true, json, FSources);
  EXPECT_NE(json.OutText.find(u"{\"ComNumber\":4,\"InSettings\":true,\"Up\":false,\"State\":null,"), String::npos);
  EXPECT_NE(json.OutText.find(u"\"Starting\":false,\"SkippedSections\""), String::npos);
}

// Registers the running service has otherwise than the file are named, with
// how to apply them; the exit status stays the registers' own.
TEST_F(TCfgStatus, SettingsNotYetApplied) {
  const String applied = u"Настройки применены: 16.12.2026 08:00:00.500\n";
  // Up stands apart from the pending state: a register removed from the file or with a changed
  // value leaves the exit status at 0 as long as its link runs. An added register gives 1, because
  // it has not been started. SettingsPending is null, not false, when the comparison cannot be
  // made.
  const struct {
    const char* Name;
    TChange Change;
    const char16_t* Json;  // SettingsApplied, SettingsPending and PendingRegisters
    String Text;           // the lines after the state file's
    bool Up;
  } cases[] = {
      {"as the file says", [](TFakeSources&, TScratchFolder&) {},
       u"\"SettingsApplied\":\"16.12.2026 08:00:00.500\",\"SettingsPending\":false,\"PendingRegisters\":[]", applied,
       true},
      {"added to the file",
       [](TFakeSources&, TScratchFolder& AFolder) {
         AFolder.Write("tovriksvc.ini", std::string(kTwoRegisters) + kThirdRegister);
       },
       u"\"SettingsPending\":true,\"PendingRegisters\":[5]",
       applied + u"Изменения файла настроек не применены к устройствам COM5; применить: tovrikcfg apply\n", false},
      {"removed from the file",
       [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", OnlyCom3()); },
       u"\"SettingsPending\":true,\"PendingRegisters\":[4]",
       applied + u"Изменения файла настроек не применены к устройствам COM4; применить: tovrikcfg apply\n", true},
      // The file's order, then those only the record has.
      {"one added, one removed",
       [](TFakeSources&, TScratchFolder& AFolder) { AFolder.Write("tovriksvc.ini", OnlyCom3() + kThirdRegister); },
       u"\"SettingsPending\":true,\"PendingRegisters\":[5,4]",
       applied + u"Изменения файла настроек не применены к устройствам COM5, COM4; применить: tovrikcfg apply\n",
       false},
      {"TCPPort", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(4).TCPPort = 7790; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[4]",
       applied + u"Изменения файла настроек не применены к устройствам COM4; применить: tovrikcfg apply\n", true},
      {"TCPPortKKT", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).TCPPortKKT = 7779; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[3]", u"", true},
      {"SocksPort", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).SocksPort = 1081; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[3]", u"", true},
      {"IP", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).IP = u"10.0.3.9"; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[3]", u"", true},
      {"IPKKT", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).IPKKT = u"10.0.3.9"; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[3]", u"", true},
      {"DNS", [](TFakeSources& ASources, TScratchFolder&) { ASources.Recorded(3).DNS = u""; },
       u"\"SettingsPending\":true,\"PendingRegisters\":[3]", u"", true},
      // What a record of another run or of a service that tells no stamp says is no guide.
      {"a record of another process", [](TFakeSources& ASources, TScratchFolder&) { ASources.Record.ProcessId = 4700; },
       u"\"SettingsApplied\":null,\"SettingsPending\":null,\"PendingRegisters\":[]", u"", false},
      {"no stamp in the record",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.Record.Applied.clear();
         // COM3 now differs from the file, but without the stamp the record is not compared, so
         // nothing is pending and both registers still count as up.
         ASources.Recorded(3).IP.clear();
       },
       u"\"SettingsApplied\":null,\"SettingsPending\":null,\"PendingRegisters\":[]", u"", true},
      {"starting",
       [](TFakeSources& ASources, TScratchFolder&) {
         ASources.ServiceState.State = platform::TServiceRunState::StartPending;
         // COM4 is absent because the start has not reached it. Comparing now would name it as a
         // change, so the pending state stays null while the time of applying is shown.
         ASources.Record.Registers.pop_back();
       },
       u"\"SettingsApplied\":\"16.12.2026 08:00:00.500\",\"SettingsPending\":null,\"PendingRegisters\":[]", applied,
       false},
      {"the settings file unreadable",
       [](TFakeSources&, TScratchFolder& AFolder) {
         std::filesystem::remove(AFolder.Path("tovriksvc.ini"));
         // A directory under the file's name makes the read fail while the name exists. This case
         // stands last, so no later SetUp has to write a file where the directory now is.
         std::filesystem::create_directory(AFolder.Path("tovriksvc.ini"));
       },
       u"\"SettingsApplied\":\"16.12.2026 08:00:00.500\",\"SettingsPending\":null,\"PendingRegisters\":[]", applied,
       false},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Change(FSources, FDir);
    TRecordingOutput text, json;
    EXPECT_EQ(RunStatus(false, text, FSources), c.Up ? 0 : 1) << c.Name;
    EXPECT_EQ(RunStatus(true, json, FSources), c.Up ? 0 : 1) << c.Name;
    EXPECT_NE(json.OutText.find(c.Json), String::npos) << c.Name << "\n" << Utf16ToUtf8(json.OutText);
    // The values one by one are checked in the JSON; the TCPPort case shows the text.
    if (!c.Text.empty()) {
      // The lines about the settings come right after the state file's line. Taking as many
      // characters as the expected text has compares these and leaves the rest of the report out.
      const size_t state = text.OutText.find(u"Файл состояния: ");
      ASSERT_NE(state, String::npos) << c.Name;
      const size_t next = text.OutText.find(u"\n", state) + 1;
      EXPECT_EQ(text.OutText.substr(next, c.Text.size()), c.Text) << c.Name << "\n" << Utf16ToUtf8(text.OutText);
    }
    // Read from the expected JSON, so the text report is held to the same answer in each case: the
    // hint to apply appears exactly when the settings are pending.
    const bool pending = String(c.Json).find(u"\"SettingsPending\":true") != String::npos;
    EXPECT_EQ(text.OutText.find(u"tovrikcfg apply\n") != String::npos, pending) << c.Name;
    // Likewise, the line with the time of applying has to appear exactly when the JSON gives a
    // time.
    const bool stamped = String(c.Json).find(u"\"SettingsApplied\":null") == String::npos;
    EXPECT_EQ(text.OutText.find(u"Настройки применены: ") != String::npos, stamped) << c.Name;
  }
}

// The log's rotated file is read when the banner is no longer in the current one.
TEST_F(TCfgStatus, BannerInTheRotatedLog) {
  // The start with both registers moves to the rotated file, and the current log keeps only a
  // header and one error from thread 20.
  FSources.Rotated = FSources.Log;
  FSources.RotatedExists = true;
  FSources.Log = TLog().Header().Line(20, u"varnok run error -3").Bytes;
  const TStatusFacts status = GatherStatus(FSources);
  EXPECT_EQ(FSources.Asked.back(), u"C:\\Program Files\\Tovrik\\tovrikservice.log.1.log");
  ASSERT_TRUE(status.LastStart.Found);
  // The error is in the current file and the start in the rotated one. A count of 1 for COM3
  // proves that the two are read as one log, with thread 20 still tied to its register.
  EXPECT_EQ(status.LastStart.Registers.at(0).RunErrors, 1);
}

// What the service manager keeps for a failure, as status words it.
TEST(CfgStatusRecovery, TextOfTheRecoveryActions) {
  using platform::TRecoveryActionType;
  const platform::TServiceQueryStatus found = platform::TServiceQueryStatus::Found;
  // A delay in whole seconds is shown in seconds, 60000 as 60, and any other in milliseconds, 1500
  // as it is. The last action in the list stands for all further failures, so a single one is
  // given without an ordinal. The closing words about failed starts appear only when the flag is
  // true, and an answer that was not Found is never worded as "none set".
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
