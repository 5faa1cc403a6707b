#include <gtest/gtest.h>

#include "settings/PPPServiceSettings.h"
#include "support/ScratchFolder.h"
#include "settings/SettingsReadObserver.h"

namespace {

// Every notification of a read, one line each, in the order told.
class TOld : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& ASection, const TPPPDevice&) override { Add(ASection + u": accepted"); }
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    Add(ASection + u": skipped " + IntToString(static_cast<int>(ASkip.Reason)));
  }
  void ValueDefaulted(const String& ASection, const String& AKey, const String& AText, bool AHasValue) override {
    Add(ASection + u": default " + AKey + (AHasValue ? u"=" + AText : String(u" without =")));
  }
  void SectionRepeated(const String& ASection, size_t AOccurrences) override {
    Add(ASection + u": repeated " + IntToString(static_cast<long long>(AOccurrences)));
  }
  std::vector<std::string> Lines;

 private:
  void Add(const String& ALine) { Lines.push_back(Utf16ToUtf8(ALine)); }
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
  TOld told;
  observed.ReadFromFile(dir.File("s.ini"), &told);
  EXPECT_EQ(quiet.Devices(), observed.Devices());
  EXPECT_EQ(told.Lines,
            (std::vector<std::string>{"settings: skipped 0", "settings: default Log=yes",
                                      "settings: default LogFile without =", "COM3: accepted", "COM3: repeated 2",
                                      "COM3: default TCPPortKKT=abc", "COM3: default SocksPort=1080x",
                                      "COM3: default DNS without =", "other: skipped 0", "COM4: skipped 1",
                                      // The defaulted TCPPort 7777 is what collides with COM3.
                                      "COM5: skipped 3", "COM5: default TCPPort without ="}));
}

}  // namespace
