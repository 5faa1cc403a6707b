// tovrikcfg reads the settings file once per command: the service's verdicts,
// the checks, the backup and the rewrite all come from the bytes it read,
// however the file on disk changes meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CfgProgram.h"
#include "CfgReport.h"
#include "CfgSettingsBytes.h"
#include "settings/PPPServiceSettings.h"
#include "support/ReadRecorder.h"
#include "support/ScratchFolder.h"

namespace {

std::string Register(int ACom) {
  const std::string c = std::to_string(ACom);
  return "[COM" + c + "]\r\nTCPPort=" + std::to_string(7000 + ACom) +
         "\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.1." + c + ".1\r\nIPKKT=10.1." + c + ".2\r\nDNS=8.8.8.8\r\n";
}

// Past the 8 KiB the read takes at a time, a section across each border.
std::string ManyRegisters() {
  std::string bytes = "[settings]\r\nLog=1\r\nLogFile=C:\\logs\\t.log\r\n";
  for (int com = 1; com <= 200; ++com) bytes += Register(com);
  return bytes + "[COM7]\r\nTCPPort=x\r\n";
}

std::string Utf16LE(const std::u16string& AText) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : AText) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

struct TReadResult {
  std::vector<String> Told;
  std::vector<String> Devices;
  String Values;
};

TReadResult Result(const TPPPServiceSettings& ASettings, const TReadRecorder& ATold) {
  std::vector<String> devices;
  for (const TPPPDevice& d : ASettings.Devices()) devices.push_back(DeviceRow(d));
  return {ATold.Lines, devices,
          IntToString(ASettings.Log()) + u" " + ASettings.LogFile() + u" " + IntToString(ASettings.AddFirewallRule()) +
              u" " + IntToString(ASettings.LogMaxSizeMB()) + u" " + IntToString(ASettings.LogMaxFiles()) + u" " +
              IntToString(ASettings.RetryMaxSeconds()) + u" " + IntToString(ASettings.ErrorWindowSeconds())};
}

// The bytes already read give what the service's read of the file gives:
// values, registers, and every verdict and warning in order.
TEST(CfgSettingsBytes, ReadsAsTheServiceReadsTheFile) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"settings and registers",
       "[settings]\r\nLog=yes\r\nLogMaxFiles=-1\r\n" + Register(3) + Register(4) + Register(3)},
      {"larger than one piece", ManyRegisters()},
      {"UTF-8 with a mark", "\xEF\xBB\xBF[settings]\nLogFile=C:\\\xD0\x96\\t.log\n" + Register(5)},
      {"UTF-16 with a mark", Utf16LE(u"[settings]\r\nLogFile=C:\\Ж\\t.log\r\n[COM2]\r\nTCPPort=1\r\n")},
      {"a mark cut short", "\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScratchFolder dir;
    dir.Write("s.ini", c.Bytes);
    TPPPServiceSettings fromFile, fromBytes;
    TReadRecorder toldFromFile, toldFromBytes;
    fromFile.ReadFromFile(dir.File("s.ini"), &toldFromFile);
    ReadSettingsFromBytes(&c.Bytes, fromBytes, &toldFromBytes);
    const TReadResult expected = Result(fromFile, toldFromFile), got = Result(fromBytes, toldFromBytes);
    EXPECT_EQ(got.Told, expected.Told);
    EXPECT_EQ(got.Devices, expected.Devices);
    EXPECT_EQ(got.Values, expected.Values);
  }
}

// No bytes read as a missing file: whatever was read before goes, the
// defaults and no register come, and nothing is told.
TEST(CfgSettingsBytes, NoFileReadsAsAMissingOne) {
  TScratchFolder dir;
  TPPPServiceSettings fromFile, fromBytes;
  TReadRecorder toldFromFile, toldFromBytes;
  fromFile.ReadFromFile(dir.File("absent.ini"), &toldFromFile);
  const std::string earlier = "[settings]\r\nLog=1\r\nLogMaxFiles=3\r\n" + Register(3);
  ReadSettingsFromBytes(&earlier, fromBytes, nullptr);
  ReadSettingsFromBytes(nullptr, fromBytes, &toldFromBytes);
  const TReadResult expected = Result(fromFile, toldFromFile), got = Result(fromBytes, toldFromBytes);
  EXPECT_EQ(got.Told, expected.Told);
  EXPECT_EQ(got.Devices, expected.Devices);
  EXPECT_EQ(got.Values, expected.Values);
  EXPECT_TRUE(got.Devices.empty());
}

class TRecordingOutput : public TCfgOutput {
 public:
  void Out(const String& AText) override { OutText += AText; }
  void Err(const String& AText) override { ErrText += AText; }
  String OutText, ErrText;
};

class TNoService : public TServiceControlManager {
 public:
  platform::TServiceQueryResult QueryBinaryPath(const String&) const override {
    return {platform::TServiceQueryStatus::NotInstalled, String()};
  }
};

class TNoControl : public TServiceControl {
 public:
  platform::TServiceStateResult QueryState(const String&) const override {
    return {platform::TServiceQueryStatus::NotInstalled, platform::TServiceRunState::Stopped, 0};
  }
  platform::TServiceControlResult SendParamChange(const String&) const override {
    return {platform::TServiceControlStatus::NotInstalled, String()};
  }
  platform::TProcessLiveness ProcessLiveness(uint32_t) const override { return platform::TProcessLiveness::Unknown; }
};

// Gives the bytes of the test's choosing for any file, and counts the reads.
class TGivenBytes : public TCfgFileReader {
 public:
  explicit TGivenBytes(const std::string& ABytes) : FBytes(ABytes) {}
  bool ReadWholeFile(const String&, std::string& ABytes) const override {
    ++Reads;
    ABytes = FBytes;
    return true;
  }
  mutable int Reads = 0;

 private:
  std::string FBytes;
};

struct TRun {
  int Status = 0;
  String Out, Err;
  std::string File, Backup;
};

// Each command acts on what was read of the file, not on what the file holds
// when a second read would come: the disk holds other registers than the bytes
// read, yet every line, the status and the files written are those of a run on
// a file that holds the bytes read.
TEST(CfgReadOnce, CommandsActOnTheBytesRead) {
  const std::string read = "; before\r\n[settings]\r\nLog=1\r\nExtra=1\r\n" + Register(3) + Register(4) + "[COM01]\r\n";
  const std::string onDisk = "[settings]\r\nLog=0\r\n" + Register(5);
  // The status on the file as read: check refuses [COM01], the changes pass.
  const struct {
    std::vector<String> Args;
    int Status;
  } commands[] = {
      {{u"list"}, 0},
      {{u"list", u"--json"}, 0},
      {{u"check"}, 1},
      {{u"remove", u"--com", u"3", u"--force"}, 0},
      {{u"add-auto", u"--com", u"9", u"--force"}, 0},
  };
  TNoService manager;
  TNoControl control;
  for (const auto& command : commands) {
    SCOPED_TRACE(Utf16ToUtf8(command.Args.front() + u" " + command.Args.back()));
    TScratchFolder dir;
    std::vector<String> args = command.Args;
    args.insert(args.end(), {u"--file", dir.File("s.ini")});
    const auto run = [&](const TCfgFileReader& AFiles) {
      TRecordingOutput output;
      TRun r;
      r.Status = RunTovrikCfg(args, output, manager, control, AFiles);
      r.Out = output.OutText;
      r.Err = output.ErrText;
      r.File = dir.Read("s.ini");
      r.Backup = dir.Read("s.ini.bak");
      std::filesystem::remove(dir.Path("s.ini.bak"));
      return r;
    };
    dir.Write("s.ini", read);
    const TRun expected = run(SystemFileReader());
    ASSERT_EQ(expected.Status, command.Status) << Utf16ToUtf8(expected.Err);
    dir.Write("s.ini", onDisk);
    const TGivenBytes given(read);
    const TRun got = run(given);
    EXPECT_EQ(given.Reads, 1);
    EXPECT_EQ(got.Status, expected.Status);
    EXPECT_EQ(Utf16ToUtf8(got.Out), Utf16ToUtf8(expected.Out));
    EXPECT_EQ(Utf16ToUtf8(got.Err), Utf16ToUtf8(expected.Err));
    EXPECT_EQ(got.Backup, expected.Backup);
    // A command that writes replaces the file by the bytes read, changed.
    EXPECT_EQ(got.File, expected.File == read ? onDisk : expected.File);
  }
}

}  // namespace
