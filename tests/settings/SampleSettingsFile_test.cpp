// The commented sample settings file of the release archive and the package:
// the service reads it as no register (its register examples are comments, so
// a fresh install runs nothing until one is configured), and the examples,
// uncommented, read as two registers without a skip, a default or an unknown key.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "settings/IniFile.h"
#include "settings/PPPServiceSettings.h"
#include "settings/Fixture.h"
#include "support/ScratchFolder.h"
#include "settings/SettingsReadObserver.h"

namespace {

// Everything but an accepted register or the settings section is a warning.
class TWarnings : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String&, const TPPPDevice&) override {}
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    if (ASection != u"settings" || ASkip.Reason != TSkipReason::NotRegisterSection) Add(ASection + u": skipped");
  }
  void ValueDefaulted(const String& ASection, const String& AKey, const String&, bool) override {
    Add(ASection + u": default " + AKey);
  }
  void SectionRepeated(const String& ASection, size_t) override { Add(ASection + u": repeated"); }
  std::vector<std::string> Lines;

 private:
  void Add(const String& ALine) { Lines.push_back(Utf16ToUtf8(ALine)); }
};

// The examples as an administrator takes them up: ";" dropped where a section
// or a key follows it at once; the explaining comments ("; ...") stay.
std::string Uncommented(const std::string& AText) {
  return std::regex_replace(AText, std::regex("(^|\n);(?=[\\[A-Za-z])"), "$1");
}

struct TSampleRead {
  TPPPServiceSettings Settings;
  std::vector<std::string> Warnings;
};

void ReadSample(const std::string& ABytes, TSampleRead& ARead) {
  TScratchFolder dir;
  dir.Write("tovriksvc.ini", ABytes);
  TWarnings warnings;
  ARead.Settings.ReadFromFile(dir.File("tovriksvc.ini"), &warnings);
  ARead.Warnings = warnings.Lines;
}

TEST(SampleSettingsFile, ReadsAsNoRegisterWithoutWarning) {
  TSampleRead read;
  ReadSample(Fixture("sample_tovriksvc.ini"), read);
  EXPECT_EQ(read.Warnings, std::vector<std::string>{});
  EXPECT_TRUE(read.Settings.Log());
  EXPECT_EQ(read.Settings.LogFile(), u"tovrikservice.log");
  EXPECT_TRUE(read.Settings.AddFirewallRule());
  EXPECT_EQ(read.Settings.LogMaxSizeMB(), 10);
  EXPECT_EQ(read.Settings.LogMaxFiles(), 5);
  EXPECT_EQ(read.Settings.RetryMaxSeconds(), 60);
  EXPECT_EQ(read.Settings.ErrorWindowSeconds(), 60);
  EXPECT_TRUE(read.Settings.Devices().empty());
}

TEST(SampleSettingsFile, ExamplesUncommentedReadAsTwoRegistersWithoutWarning) {
  TSampleRead read;
  ReadSample(Uncommented(Fixture("sample_tovriksvc.ini")), read);
  EXPECT_EQ(read.Warnings, std::vector<std::string>{});
  const std::vector<TPPPDevice> expected = {
      {3, 7777, 7778, 1080, u"192.168.1.1", u"192.168.1.2", u"8.8.8.8"},
      {4, 7779, 7778, 1080, u"192.168.1.3", u"192.168.1.4", u"8.8.8.8"},
  };
  EXPECT_EQ(std::vector<TPPPDevice>(read.Settings.Devices().begin(), read.Settings.Devices().end()), expected);
  // The link's pauses, shown commented, are the defaults taken up.
  EXPECT_EQ(read.Settings.RetryMaxSeconds(), 60);
  EXPECT_EQ(read.Settings.ErrorWindowSeconds(), 60);
}

TEST(SampleSettingsFile, HoldsOnlyKeysTheServiceKnows) {
  const std::set<String> settingsKeys = {u"Log", u"LogFile", u"AddFirewallRule", u"LogMaxSizeMB", u"LogMaxFiles"};
  // The link's pauses are shown commented: the service keeps its own unless
  // an administrator takes them up.
  std::set<String> settingsKeysUncommented = settingsKeys;
  settingsKeysUncommented.insert({u"RetryMaxSeconds", u"ErrorWindowSeconds"});
  const std::set<String> registerKeys = {u"TCPPort", u"TCPPortKKT", u"SocksPort", u"IP", u"IPKKT", u"DNS"};
  // As shipped: the settings section alone; uncommented: two registers more.
  for (const bool uncommented : {false, true}) {
    SCOPED_TRACE(uncommented ? "examples uncommented" : "as shipped");
    TIniFile ini;
    const std::string bytes = Fixture("sample_tovriksvc.ini");
    ini.LoadFromBytes(uncommented ? Uncommented(bytes) : bytes);
    EXPECT_EQ(ini.Encoding(), TTextEncoding::Utf8);
    ASSERT_EQ(ini.Sections().size(), uncommented ? 3u : 1u);
    for (const TIniSection& section : ini.Sections()) {
      const std::set<String>& known = String(section.Name()) != u"settings" ? registerKeys
                                      : uncommented                         ? settingsKeysUncommented
                                                                            : settingsKeys;
      std::set<String> keys;
      for (const TIniEntry& e : section.Entries()) keys.insert(String(e.Key));
      EXPECT_EQ(keys, known) << Utf16ToUtf8(String(section.Name()));
    }
  }
}

}  // namespace
