// The commented sample settings file of the release archive: the service reads
// it without a skip, a default or an unknown key, as two registers.
#include <gtest/gtest.h>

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

TEST(SampleSettingsFile, ReadsAsTwoRegistersWithoutWarning) {
  TScratchFolder dir;
  dir.Write("tovriksvc.ini", Fixture("sample_tovriksvc.ini"));
  TPPPServiceSettings s;
  TWarnings warnings;
  s.ReadFromFile(dir.File("tovriksvc.ini"), &warnings);
  EXPECT_EQ(warnings.Lines, std::vector<std::string>{});
  EXPECT_TRUE(s.Log());
  EXPECT_EQ(s.LogFile(), u"tovrikservice.log");
  EXPECT_TRUE(s.AddFirewallRule());
  EXPECT_EQ(s.LogMaxSizeMB(), 10);
  EXPECT_EQ(s.LogMaxFiles(), 5);
  const std::vector<TPPPDevice> expected = {
      {3, 7777, 7778, 1080, u"192.168.1.1", u"192.168.1.2", u"8.8.8.8"},
      {4, 7779, 7778, 1080, u"192.168.1.3", u"192.168.1.4", u"8.8.8.8"},
  };
  EXPECT_EQ(std::vector<TPPPDevice>(s.Devices().begin(), s.Devices().end()), expected);
}

TEST(SampleSettingsFile, HoldsOnlyKeysTheServiceKnows) {
  TIniFile ini;
  ini.LoadFromBytes(Fixture("sample_tovriksvc.ini"));
  EXPECT_EQ(ini.Encoding(), TTextEncoding::Utf8);
  const std::set<String> settingsKeys = {u"Log", u"LogFile", u"AddFirewallRule", u"LogMaxSizeMB", u"LogMaxFiles"};
  const std::set<String> registerKeys = {u"TCPPort", u"TCPPortKKT", u"SocksPort", u"IP", u"IPKKT", u"DNS"};
  ASSERT_EQ(ini.Sections().size(), 3u);
  for (const TIniSection& section : ini.Sections()) {
    const std::set<String>& known = String(section.Name()) == u"settings" ? settingsKeys : registerKeys;
    std::set<String> keys;
    for (const TIniEntry& e : section.Entries()) keys.insert(String(e.Key));
    EXPECT_EQ(keys, known) << Utf16ToUtf8(String(section.Name()));
  }
}

}  // namespace
