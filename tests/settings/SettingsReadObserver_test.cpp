#include <gtest/gtest.h>

#include "settings/PPPServiceSettings.h"
#include "support/ScratchFolder.h"
#include "settings/SettingsReadObserver.h"

namespace {

// Every notification of a read, one line each, in the order told.
class Told : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& Section, const TPPPDevice&) override { Add(Section + u": accepted"); }
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override {
    Add(Section + u": skipped " + IntToString(static_cast<int>(Skip.Reason)));
  }
  void ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) override {
    Add(Section + u": default " + Key + (HasValue ? u"=" + Text : String(u" without =")));
  }
  void SectionRepeated(const String& Section, size_t Occurrences) override {
    Add(Section + u": repeated " + IntToString(static_cast<long long>(Occurrences)));
  }
  std::vector<std::string> lines;

 private:
  void Add(const String& line) { lines.push_back(Utf16ToUtf8(line)); }
};

TEST(ReadWarnings, DefaultedValuesAndRepeatedSectionsFollowTheVerdict) {
  TScratchFolder dir;
  dir.Write("s.ini",
            "[settings]\r\nLog=yes\r\nLogFile\r\nAddFirewallRule=1\r\n"
            "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=abc\r\nSocksPort= 0x438\r\nIP=a\r\nIPKKT=b\r\nDNS\r\n"
            "[other]\r\nLog=yes\r\n"
            "[COM4]\r\nTCPPort=x\r\n"
            "[com3]\r\nSocksPort=1080x\r\n"
            "[COM5]\r\nTCPPort\r\nTCPPortKKT=1\r\nSocksPort=1\r\nIP=a\r\nIPKKT=c\r\nDNS=d\r\n");
  TPPPServiceSettings quiet, observed;
  quiet.ReadFromFile(dir.File("s.ini"));
  Told told;
  observed.ReadFromFile(dir.File("s.ini"), &told);
  EXPECT_EQ(quiet.Devices(), observed.Devices());
  EXPECT_EQ(told.lines,
            (std::vector<std::string>{"settings: skipped 0", "settings: default Log=yes",
                                      "settings: default LogFile without =", "COM3: accepted", "COM3: repeated 2",
                                      "COM3: default TCPPortKKT=abc", "COM3: default SocksPort=1080x",
                                      "COM3: default DNS without =", "other: skipped 0", "COM4: skipped 1",
                                      // The defaulted TCPPort 7777 is what collides with COM3.
                                      "COM5: skipped 3", "COM5: default TCPPort without ="}));
}

}  // namespace
