/*
 * Exercises reading and saving the settings through real files in a scratch folder. A typical test
 * writes the bytes of an INI file, reads them into a TPPPServiceSettings, compares the values and
 * devices, and in several cases saves and reads again to see that nothing changed. Register
 * sections that collide or lack a key are left out of the device list, and a TRecorder passed to
 * the read notes what was said about the sections, in order. Further tests cover byte order marks,
 * the ANSI code page, nested and parallel reads, and reads or saves that fail.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/exception.h"
#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"
#include "settings/SettingsReadObserver.h"
#include "settings/IniFile.h"
#include "settings/Fixture.h"
#include "support/ScratchFolder.h"

namespace {

// Ends with a line break, so that tests can append further sections directly.
const std::string kRegister3 =
    "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=192.168.1.1\r\nIPKKT=192.168.1.2\r\nDNS=8.8.8.8\r\n";

// Keeps the order of the list, so a comparison checks which registers were accepted and also their
// sequence.
std::vector<int32_t> ComNumbers(const TPPPServiceSettings& AS) {
  std::vector<int32_t> out;
  for (const TPPPDevice& d : AS.Devices()) out.push_back(d.ComNumber);
  return out;
}

// A new object and a read of a missing file differ: the object starts with an empty LogFile and no
// firewall rule, while the read gives the default log name and turns the rule on. A missing file
// is no error.
TEST(PPPServiceSettings, NewObjectAndMissingFile) {
  TScratchFolder dir;
  TPPPServiceSettings s;
  EXPECT_FALSE(s.Log());
  EXPECT_EQ(s.LogFile(), u"");
  EXPECT_FALSE(s.AddFirewallRule());
  EXPECT_EQ(s.LogMaxSizeMB(), 10) << "a new object's log is bounded too";
  EXPECT_EQ(s.LogMaxFiles(), 5);
  EXPECT_EQ(s.RetryMaxSeconds(), 60) << "and its link's pauses are the usual ones";
  EXPECT_EQ(s.ErrorWindowSeconds(), 60);
  // Values other than the defaults, so that the checks after the read prove it puts the defaults
  // back instead of leaving old values in place.
  s.SetLogMaxSizeMB(1);
  s.SetLogMaxFiles(1);
  s.SetRetryMaxSeconds(7);
  s.SetErrorWindowSeconds(11);
  s.ReadFromFile(dir.File("absent.ini"));
  EXPECT_FALSE(s.Log());
  EXPECT_EQ(s.LogFile(), u"tovrikservice.log");
  EXPECT_TRUE(s.AddFirewallRule());
  EXPECT_EQ(s.LogMaxSizeMB(), 10);
  EXPECT_EQ(s.LogMaxFiles(), 5);
  EXPECT_EQ(s.RetryMaxSeconds(), 60);
  EXPECT_EQ(s.ErrorWindowSeconds(), 60);
  EXPECT_TRUE(s.Devices().empty());
  // A missing folder on the way to the file counts as a missing file too and does not raise.
  s.ReadFromFile(dir.File("no such folder/absent.ini"));
  EXPECT_TRUE(s.Devices().empty());
}

struct TServiceValuesCase {
  const char* Lines;
  bool Log;
  const char16_t* LogFile;
  bool AddFirewallRule;
};

TEST(PPPServiceSettings, ServiceWideValues) {
  // Log and AddFirewallRule are read as integers, where zero is false and any other number true;
  // text such as "yes" or "false" is no integer and gives the default. So "AddFirewallRule=false"
  // leaves the rule on, while 0, 00, 0x0 and $0 turn it off. "LogFile=" is a given empty name, but
  // "LogFile" without the equals sign takes the default. Of a repeated key the last line counts.
  const TServiceValuesCase cases[] = {
      {"", false, u"tovrikservice.log", true},
      {"AddFirewallRule=false\r\nLog=yes\r\n", false, u"tovrikservice.log", true},
      {"AddFirewallRule=0\r\nLog=2\r\n", true, u"tovrikservice.log", false},
      {"AddFirewallRule=00\r\n", false, u"tovrikservice.log", false},
      {"AddFirewallRule=0x0\r\n", false, u"tovrikservice.log", false},
      {"AddFirewallRule=$0\r\nLog=-1\r\n", true, u"tovrikservice.log", false},
      {"AddFirewallRule=\r\nLog=\r\n", false, u"tovrikservice.log", true},
      {"LogFile=\r\n", false, u"", true},
      {"LogFile\r\n", false, u"tovrikservice.log", true},
      {"LogFile = D:\\logs\\my log.txt \r\n", false, u"D:\\logs\\my log.txt", true},
      {"Log=1\r\nLog=0\r\n", false, u"tovrikservice.log", true},
  };
  // The section is found in any letter case and with blanks inside the brackets.
  for (const char* header : {"[settings]", "[SETTINGS]", "[ Settings ]"}) {
    for (const TServiceValuesCase& c : cases) {
      SCOPED_TRACE(std::string(header) + " " + c.Lines);
      TScratchFolder dir;
      dir.Write("s.ini", std::string(header) + "\r\n" + c.Lines);
      TPPPServiceSettings s;
      s.ReadFromFile(dir.File("s.ini"));
      EXPECT_EQ(s.Log(), c.Log);
      EXPECT_EQ(s.LogFile(), c.LogFile);
      EXPECT_EQ(s.AddFirewallRule(), c.AddFirewallRule);
    }
  }
}

struct TBoundedCase {
  const char* Lines;
  int32_t MaxSizeMb;
  int32_t MaxFiles;
  int32_t RetryMax;
  int32_t ErrorWindow;
};

// The bounded integers: the log limits (10 MiB and 5 files) and the link's
// pauses (60 s and 60 s) unless an integer of zero or more is given (the
// shared integer syntax); 0 turns a log limit off; above 1024 MiB, 99 files
// and 3600 s the bound is taken, below 5 s of cap and 10 s of window the least.
TEST(PPPServiceSettings, BoundedIntegers) {
  // A number out of range and a text that is no usable number part ways here. RetryMaxSeconds=4 is
  // raised to 5, but -1 gives the default 60. 2147483647 is cut to the bound, while 2147483648
  // does not fit 32 bits and gives the default. $FFFFFFFF gives the default 10 and not the bound
  // 1024, so it does not count as a large positive number. After "LogMaxSizeMB=1" a second line
  // with "x" gives 10: the last line decides even when it is unusable.
  const TBoundedCase cases[] = {
      {"", 10, 5, 60, 60},
      {"LogMaxSizeMB=0\r\nLogMaxFiles=0\r\n", 0, 0, 60, 60},
      {"LogMaxSizeMB=25\r\nLogMaxFiles=12\r\n", 25, 12, 60, 60},
      {"logmaxsizemb = $20\r\nLOGMAXFILES=0x3\r\n", 32, 3, 60, 60},
      {"LogMaxSizeMB=+7\r\nLogMaxFiles=  2\r\n", 7, 2, 60, 60},
      {"LogMaxSizeMB=-1\r\nLogMaxFiles=-5\r\n", 10, 5, 60, 60},
      {"LogMaxSizeMB=$FFFFFFFF\r\nLogMaxFiles=-0\r\n", 10, 0, 60, 60},
      {"LogMaxSizeMB=ten\r\nLogMaxFiles=5 files\r\n", 10, 5, 60, 60},
      {"LogMaxSizeMB=\r\nLogMaxFiles\r\n", 10, 5, 60, 60},
      {"LogMaxSizeMB=2147483647\r\nLogMaxFiles=2147483648\r\n", 1024, 5, 60, 60},
      {"LogMaxSizeMB=1024\r\nLogMaxFiles=99\r\n", 1024, 99, 60, 60},
      {"LogMaxSizeMB=1025\r\nLogMaxFiles=100\r\n", 1024, 99, 60, 60},
      {"LogMaxSizeMB=0x400\r\nLogMaxFiles=$7FFFFFFF\r\n", 1024, 99, 60, 60},
      {"LogMaxSizeMB=1\r\nLogMaxSizeMB=x\r\n", 10, 5, 60, 60},
      {"RetryMaxSeconds=120\r\nErrorWindowSeconds=300\r\n", 10, 5, 120, 300},
      {"retrymaxseconds = $1E\r\nERRORWINDOWSECONDS=0x5A\r\n", 10, 5, 30, 90},
      {"RetryMaxSeconds=5\r\nErrorWindowSeconds=10\r\n", 10, 5, 5, 10},
      {"RetryMaxSeconds=4\r\nErrorWindowSeconds=9\r\n", 10, 5, 5, 10},
      {"RetryMaxSeconds=0\r\nErrorWindowSeconds=-0\r\n", 10, 5, 5, 10},
      {"RetryMaxSeconds=-1\r\nErrorWindowSeconds=-600\r\n", 10, 5, 60, 60},
      {"RetryMaxSeconds=3600\r\nErrorWindowSeconds=3600\r\n", 10, 5, 3600, 3600},
      {"RetryMaxSeconds=3601\r\nErrorWindowSeconds=$7FFFFFFF\r\n", 10, 5, 3600, 3600},
      {"RetryMaxSeconds=2147483648\r\nErrorWindowSeconds=1 min\r\n", 10, 5, 60, 60},
      {"RetryMaxSeconds=\r\nErrorWindowSeconds\r\n", 10, 5, 60, 60},
      {"RetryMaxSeconds=30\r\nRetryMaxSeconds=x\r\nErrorWindowSeconds=x\r\nErrorWindowSeconds=20\r\n", 10, 5, 60, 20},
      {"LogMaxSizeMB=3\r\nLogMaxFiles=4\r\nRetryMaxSeconds=6\r\nErrorWindowSeconds=11\r\n", 3, 4, 6, 11},
  };
  for (const TBoundedCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    TScratchFolder dir;
    dir.Write("s.ini", std::string("[settings]\r\n") + c.Lines);
    TPPPServiceSettings s;
    s.ReadFromFile(dir.File("s.ini"));
    EXPECT_EQ(s.LogMaxSizeMB(), c.MaxSizeMb);
    EXPECT_EQ(s.LogMaxFiles(), c.MaxFiles);
    EXPECT_EQ(s.RetryMaxSeconds(), c.RetryMax);
    EXPECT_EQ(s.ErrorWindowSeconds(), c.ErrorWindow);
    // Saved over the file just read, then read into a new object: the bounded values must come
    // back the same, for instance 3601 read as 3600 stays 3600, and a limit of 0 stays off.
    s.SaveToFile(dir.File("s.ini"));
    TPPPServiceSettings back;
    back.ReadFromFile(dir.File("s.ini"));
    EXPECT_EQ(back.LogMaxSizeMB(), c.MaxSizeMb) << "kept by a save";
    EXPECT_EQ(back.LogMaxFiles(), c.MaxFiles);
    EXPECT_EQ(back.RetryMaxSeconds(), c.RetryMax);
    EXPECT_EQ(back.ErrorWindowSeconds(), c.ErrorWindow);
  }
}

// What the observer was told, one line per section.
class TRecorder : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& ASection, const TPPPDevice& ADevice) override {
    Lines.push_back(Utf16ToUtf8(ASection) + ": accepted");
  }
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    // Indexed by the numeric value of TSkipReason, so the names must follow the order of that
    // enumeration, one for each value. A reason added or moved there needs the same change here.
    static const char* const kNames[] = {"not a register",   "missing key",      "COM number used",
                                         "TCP port used",    "IP used as IP",    "IPKKT used as IPKKT",
                                         "IPKKT used as IP", "IP used as IPKKT", "IP equals IPKKT"};
    std::string line = Utf16ToUtf8(ASection) + ": " + kNames[static_cast<int>(ASkip.Reason)];
    // Key and OtherSection are added only when filled, which gives lines such as "COM3: missing
    // key IPKKT" or "COM3: TCP port used in COM2". A field filled without need would therefore
    // show up as a mismatch.
    if (!ASkip.Key.empty()) line += " " + Utf16ToUtf8(ASkip.Key);
    if (!ASkip.OtherSection.empty()) line += " in " + Utf16ToUtf8(ASkip.OtherSection);
    Lines.push_back(line);
  }
  std::vector<std::string> Lines;
};

// Told is compared with the recorder's whole line, so it fixes the reason, the key and the other
// section together.
struct TSkipCase {
  const char* Fixture;
  const char* Told;  // what the observer hears about the third register section
};

// Each fixture has COM1 and COM2 accepted, then a section colliding on
// several counts of which only the first in the order of the tests is
// reported, and then COM4, accepted.
TEST(PPPServiceSettings, EightSkipTestsInTheirOrder) {
  // COM002 collides with COM2 because the parsed numbers are compared, not the section names. The
  // other section named is the accepted one that holds the value.
  const TSkipCase cases[] = {
      {"skip1_refused.ini", "COM3: missing key IPKKT"},
      {"skip2_com_number.ini", "COM002: COM number used in COM2"},
      {"skip3_tcp_port.ini", "COM3: TCP port used in COM2"},
      {"skip4_ip_as_ip.ini", "COM3: IP used as IP in COM2"},
      {"skip5_ipkkt_as_ipkkt.ini", "COM3: IPKKT used as IPKKT in COM1"},
      {"skip6_ipkkt_as_ip.ini", "COM3: IPKKT used as IP in COM1"},
      {"skip7_ip_as_ipkkt.ini", "COM3: IP used as IPKKT in COM1"},
      {"skip8_ip_equals_ipkkt.ini", "COM3: IP equals IPKKT"},
  };
  for (const TSkipCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TScratchFolder dir;
    dir.Write("s.ini", Fixture(c.Fixture));
    // One read runs with an observer and one without; the observer must not influence which
    // registers are accepted.
    TPPPServiceSettings quiet, observed;
    quiet.ReadFromFile(dir.File("s.ini"));
    TRecorder recorder;
    observed.ReadFromFile(dir.File("s.ini"), &recorder);
    EXPECT_EQ(ComNumbers(quiet), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(quiet.Devices(), observed.Devices());
    EXPECT_EQ(quiet.Devices()[0].IP, u"10.0.0.1");    // the earlier section wins
    EXPECT_EQ(quiet.GetTCPPortByComNumber(4), 8001);  // an earlier TCPPortKKT is no collision
    // Sections are reported in file order, the service's own section included, and a skipped one
    // does not stop the read: COM4 after it is still accepted.
    EXPECT_EQ(recorder.Lines, (std::vector<std::string>{"settings: not a register", "COM1: accepted", "COM2: accepted",
                                                        c.Told, "COM4: accepted"}));
  }
}

TEST(PPPServiceSettings, RepeatedRegisterSectionIsMergedAndReadTwiceGivesTheSame) {
  TScratchFolder dir;
  // Sections whose names differ only in letter case are merged under the first spelling. The later
  // [com3] replaces the DNS of COM3, and COM5 has all six keys only once both its parts are
  // joined. The upper-case spelling has to come first, because a section called "com3" is no
  // register section.
  dir.Write("s.ini", kRegister3 +
                         "[com3]\r\nDNS=1.1.1.1\r\n[COM5]\r\nTCPPort=1\r\n[Com5]\r\nTCPPortKKT=2\r\n"
                         "SocksPort=3\r\nIP=a\r\nIPKKT=b\r\nDNS=c\r\n");
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"));
  // The second read into the same object must replace the list; if it added to it, the registers
  // would appear twice or collide with themselves.
  s.ReadFromFile(dir.File("s.ini"));
  ASSERT_EQ(ComNumbers(s), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(s.Devices()[0].DNS, u"1.1.1.1");
  EXPECT_EQ(s.Devices()[1].TCPPort, 1);
  EXPECT_EQ(s.GetTCPPortByComNumber(3), 7777);
  // No register has COM number 6, and -1 is the answer for an unknown number.
  EXPECT_EQ(s.GetTCPPortByComNumber(6), -1);
}

// A read shares no storage with another: one started from an observer, or on
// another thread, reads its own file undisturbed.
TEST(PPPServiceSettings, ReadsWithinAnObserverAndOnTwoThreads) {
  TScratchFolder dir;
  // Forty registers with ports 9001 to 9040 and addresses of their own, so none is skipped. The
  // shared TCPPortKKT and SocksPort are no collision for a read.
  std::string many;
  for (int i = 1; i <= 40; ++i)
    many += "[COM" + std::to_string(i) + "]\r\nTCPPort=" + std::to_string(9000 + i) +
            "\r\nTCPPortKKT=1\r\nSocksPort=2\r\nIP=10.0." + std::to_string(i) + ".1\r\nIPKKT=10.0." +
            std::to_string(i) + ".2\r\nDNS=d\r\n";
  dir.Write("many.ini", many);
  dir.Write("one.ini", kRegister3);

  // Starts a complete read of another file from within the callback, that is, while the outer read
  // is still under way. Storage shared between reads would damage the outer list or the inner one.
  struct TNested : TSettingsReadObserver {
    String File;
    TPPPServiceSettings Inner;
    void SectionAccepted(const String&, const TPPPDevice&) override {
      Inner.ReadFromFile(File);
      ASSERT_EQ(ComNumbers(Inner), (std::vector<int32_t>{3}));
    }
    void SectionSkipped(const String&, const TSectionSkip&) override {}
  } nested;
  nested.File = dir.File("one.ini");
  TPPPServiceSettings outer;
  outer.ReadFromFile(dir.File("many.ini"), &nested);
  ASSERT_EQ(outer.Devices().size(), 40u);
  // The last register was handled after all the nested reads before it, so its address shows that
  // the outer read kept its place.
  EXPECT_EQ(outer.Devices()[39].IPKKT, u"10.0.40.2");

  // Uses EXPECT and tests for an empty list before calling back(), so a failed round is reported
  // without touching a missing element.
  auto reader = [&](const char* AFile, size_t ACount, int32_t ALastPort) {
    for (int round = 0; round < 50; ++round) {
      TPPPServiceSettings s;
      s.ReadFromFile(dir.File(AFile));
      EXPECT_EQ(s.Devices().size(), ACount);
      if (!s.Devices().empty()) {
        EXPECT_EQ(s.Devices().back().TCPPort, ALastPort);
      }
    }
  };
  // The two files differ in count and last port, 1 and 7777 against 40 and 9040, so data leaking
  // from one read into the other would show. The lambda refers to the local folder, so the thread
  // has to be joined before the test ends.
  std::thread other(reader, "one.ini", 1u, 7777);
  reader("many.ini", 40u, 9040);
  other.join();
}

TEST(PPPServiceSettings, CyrillicSectionInAnotherLetterCase) {
  TScratchFolder dir;
  // UTF-8 with its mark, so that the test does not depend on the code page.
  dir.Write("s.ini", "\xEF\xBB\xBF[\xD0\xBA\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0]\r\nx=1\r\n" + kRegister3 +
                         "[\xD0\x9A\xD0\x90\xD0\xA1\xD0\xA1\xD0\x90]\r\ny=2\r\n");
  TRecorder recorder;
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"), &recorder);
  // Three sections in the file but two reports: the two Cyrillic spellings are one section, told
  // once under the first spelling. Ignoring letter case therefore has to work beyond ASCII.
  EXPECT_EQ(recorder.Lines,
            (std::vector<std::string>{"\xD0\xBA\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0: not a register", "COM3: accepted"}));
}

TEST(PPPServiceSettings, GoldenSave) {
  TScratchFolder dir;
  dir.Write("s.ini", Fixture("golden_input.ini"));
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"));
  s.SaveToFile(dir.File("s.ini"));
  // Compared byte for byte, so key order, blank lines and line ends are all part of the expected
  // result.
  EXPECT_EQ(dir.Read("s.ini"), Fixture("golden_saved.ini"));
  EXPECT_EQ(dir.Count(), 1u);  // no temporary file left behind
  TPPPServiceSettings back;
  back.ReadFromFile(dir.File("s.ini"));
  EXPECT_EQ(back.Devices(), s.Devices());
  EXPECT_EQ(back.LogFile(), s.LogFile());
}

TEST(PPPServiceSettings, SaveOfANewObject) {
  TScratchFolder dir;
  TPPPServiceSettings s;
  s.SaveToFile(dir.File("new.ini"));
  // A new object writes AddFirewallRule=0 explicitly. Were the key left out, reading the file back
  // would turn the rule on, since that is the default of a read.
  EXPECT_EQ(dir.Read("new.ini"),
            "[settings]\r\nLog=0\r\nLogFile=\r\nAddFirewallRule=0\r\nLogMaxSizeMB=10\r\nLogMaxFiles=5\r\n"
            "RetryMaxSeconds=60\r\nErrorWindowSeconds=60\r\n\r\n");
}

struct TMarkCase {
  const char* Name;
  std::string Mark;
};

TEST(PPPServiceSettings, SaveKeepsTheByteOrderMark) {
  // The name mixes Cyrillic with a check mark, which neither code page 1251 nor 1252 contains, so
  // falling back to ANSI text would lose characters.
  const String logFile = u"журнал ✓.log";
  const TMarkCase cases[] = {{"UTF-8", "\xEF\xBB\xBF"}, {"UTF-16 LE", "\xFF\xFE"}, {"UTF-16 BE", "\xFE\xFF"}};
  for (const TMarkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScratchFolder dir;
    TIniFile source;
    source.LoadFromText(u"[settings]\r\nLogFile=" + logFile + u"\r\n");
    // The mark alone is enough for DetectEncoding to tell the encoding; the source is then saved
    // in it, which gives the test its input file.
    source.SetEncoding(DetectEncoding(c.Mark));
    dir.Write("s.ini", source.SaveToBytes());
    TPPPServiceSettings s;
    s.ReadFromFile(dir.File("s.ini"));
    EXPECT_EQ(s.LogFile(), logFile);
    s.SaveToFile(dir.File("s.ini"));
    const std::string bytes = dir.Read("s.ini");
    EXPECT_EQ(bytes.substr(0, c.Mark.size()), c.Mark);
    TIniFile written;
    written.LoadFromBytes(bytes);
    // The source had only LogFile. The save adds the remaining service values and puts Log in
    // front of it; AddFirewallRule is 1 because the read took its default.
    EXPECT_EQ(written.SaveToText(), u"[settings]\r\nLog=0\r\nLogFile=" + logFile +
                                        u"\r\nAddFirewallRule=1\r\nLogMaxSizeMB=10\r\nLogMaxFiles=5\r\n"
                                        u"RetryMaxSeconds=60\r\nErrorWindowSeconds=60\r\n\r\n");
    TPPPServiceSettings back;
    back.ReadFromFile(dir.File("s.ini"));
    EXPECT_EQ(back.LogFile(), logFile);
  }
}

// A file without a mark is text in the ANSI code page, both ways.
TEST(PPPServiceSettings, FileWithoutMarkInTheAnsiCodePage) {
  const unsigned acp = platform::AnsiCodePage();
  // The expected bytes below exist for these three code pages only; on another one the test stops
  // here and prints its number.
  ASSERT_TRUE(acp == 1251 || acp == 1252 || acp == 65001) << acp;
  TScratchFolder dir;
  TPPPServiceSettings s;
  s.SetLogFile(u"Журнал.log");
  s.SaveToFile(dir.File("s.ini"));
  const std::string bytes = dir.Read("s.ini");
  // Cuts out what stands between "LogFile=", which is 8 characters long, and ".log", so only the
  // bytes that depend on the code page are compared.
  const std::string logLine = bytes.substr(bytes.find("LogFile=") + 8, bytes.find(".log") - bytes.find("LogFile=") - 8);
  // Expected per code page: Cyrillic written, Cyrillic read, UTF-8 bytes read as ANSI.
  std::string written;
  String read, utf8Read;
  // In 1251 each of the six letters is one byte and the name survives both ways.
  if (acp == 1251) {
    written = "\xC6\xF3\xF0\xED\xE0\xEB";
    read = u"Журнал.log";
    utf8Read = u"Р–.log";
  } else if (acp == 1252) {
    // 1252 has no Cyrillic, so each letter is written as the default character. The name is lost
    // in the file, and reading it back could not restore it.
    written = "??????";
    read = u"Æóðíàë.log";
    utf8Read = u"Ð–.log";
  } else {
    written = "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB";
    // The hand-written bytes are not valid UTF-8; each of the six becomes one replacement
    // character.
    read = u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.log";
    utf8Read = u"Ж.log";
  }
  EXPECT_EQ(logLine, written);

  // The same bytes in a hand-written file read back as the code page says.
  dir.Write("hand.ini", "[settings]\r\nLogFile=\xC6\xF3\xF0\xED\xE0\xEB.log\r\n");
  TPPPServiceSettings hand;
  hand.ReadFromFile(dir.File("hand.ini"));
  EXPECT_EQ(hand.LogFile(), read);
  // UTF-8 without a mark is not recognised: read as ANSI text.
  dir.Write("utf8.ini", "[settings]\r\nLogFile=\xD0\x96.log\r\n");
  TPPPServiceSettings utf8;
  utf8.ReadFromFile(dir.File("utf8.ini"));
  EXPECT_EQ(utf8.LogFile(), utf8Read);
}

// Saved as ANSI text, a character the code page lacks is its default character,
// not a look-alike that would read back as something else.
TEST(PPPServiceSettings, FileWithoutMarkHasNoLookAlikes) {
  const unsigned acp = platform::AnsiCodePage();
  ASSERT_TRUE(acp == 1251 || acp == 1252 || acp == 65001) << acp;
  TScratchFolder dir;
  TPPPServiceSettings s;
  // Full-width quotation mark, full-width reverse solidus and Greek alpha, each after a plain
  // letter that marks its place. A best-fit conversion would turn the second into a real backslash
  // and so change the path.
  s.SetLogFile(u"a\uFF02b\uFF3Cc\u03B1.log");
  s.SaveToFile(dir.File("s.ini"));
  const std::string bytes = dir.Read("s.ini");
  // The literals are split because a hexadecimal escape takes in every hex digit that follows, and
  // b and c are hex digits.
  const std::string expected = acp == 65001 ? "a\xEF\xBC\x82"
                                              "b\xEF\xBC\xBC"
                                              "c\xCE\xB1.log"
                                            : "a?b?c?.log";
  EXPECT_NE(bytes.find("LogFile=" + expected + "\r\n"), std::string::npos) << bytes;
}

TEST(PPPServiceSettings, UnreadableFileRaisesAfterEmptyingTheList) {
  TScratchFolder dir;
  dir.Write("s.ini", "[settings]\r\nLog=1\r\nLogFile=kept.log\r\nAddFirewallRule=0\r\n" + kRegister3);
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"));
  ASSERT_EQ(s.Devices().size(), 1u);
  // A folder under the file's name exists but cannot be read as a file, so the read raises, unlike
  // the read of a missing file, which gives defaults.
  std::filesystem::create_directory(dir.Path("folder.ini"));
  EXPECT_THROW(s.ReadFromFile(dir.File("folder.ini")), EFileError);
  // The list is emptied before the file is opened, while the service values are replaced only by a
  // read that succeeds. After a failed read a caller thus has the old log settings and no
  // registers.
  EXPECT_TRUE(s.Devices().empty());
  EXPECT_TRUE(s.Log());
  EXPECT_EQ(s.LogFile(), u"kept.log");
  EXPECT_FALSE(s.AddFirewallRule());
  // Saving over a folder fails too, and the object stays as it was.
  s.ReadFromFile(dir.File("s.ini"));
  // The list was filled again just before, so the check that follows shows that a failed save,
  // unlike a failed read, leaves the registers alone.
  EXPECT_THROW(s.SaveToFile(dir.File("folder.ini")), EFileError);
  EXPECT_EQ(ComNumbers(s), std::vector<int32_t>{3});
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.ini")));
}

TEST(PPPServiceSettings, SaveFailingPartWayLeavesTheOldFile) {
  TScratchFolder dir;
  const std::string old = Fixture("golden_input.ini");
  dir.Write("s.ini", old);
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"));
  s.SetLogFile(u"changed.log");
  // The simulated failure stays in force until it is reset, so nothing between here and the reset
  // may leave the test early.
  platform::SimulateWriteFailureAfter(40);
  try {
    s.SaveToFile(dir.File("s.ini"));
    // ADD_FAILURE records the failure and goes on; FAIL would return from the test and skip the
    // reset below.
    ADD_FAILURE() << "the save did not fail";
  } catch (const EFileError& e) {
    // The message has to name the file the caller asked for, not the temporary one that was being
    // written.
    EXPECT_NE(e.Message().find(dir.File("s.ini")), String::npos) << e.what();
  }
  // Turns the simulation off; otherwise the second save below, and saves in later tests, could
  // fail as well.
  platform::SimulateWriteFailureAfter(-1);
  // The new text goes to a temporary file first, so a write that breaks off leaves the old file
  // unchanged to the byte.
  EXPECT_EQ(dir.Read("s.ini"), old);
  EXPECT_EQ(dir.Count(), 1u);  // the temporary file is gone
  // The object still holds the changed name after the failure, so simply saving again is enough.
  s.SaveToFile(dir.File("s.ini"));
  TPPPServiceSettings back;
  back.ReadFromFile(dir.File("s.ini"));
  EXPECT_EQ(back.LogFile(), u"changed.log");
}

}  // namespace
