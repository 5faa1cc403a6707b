#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "settings/PPPDevice.h"

namespace {

TPPPDevice Com3() {
  TPPPDevice d;
  d.ComNumber = 3;
  d.TCPPort = 7777;
  d.TCPPortKKT = 7778;
  d.SocksPort = 1080;
  d.IP = u"192.168.1.1";
  d.IPKKT = u"192.168.1.2";
  d.DNS = u"8.8.8.8";
  return d;
}

TEST(PPPDevice, Com3DocumentByteForByte) {
  EXPECT_EQ(Com3().ToJsonString(),
            "{\"handle_signals\":false,\"resender\":{\"host\":\"localhost\",\"port\":7777,\"remote_port\":7778,"
            "\"socks_port\":1080},\"transport\":{\"type\":\"serial\",\"path\":\"COM3\"},\"ppp\":{\"our_ip\":"
            "\"192.168.1.2\",\"peer_ip\":\"192.168.1.1\",\"peer_dns\":\"8.8.8.8\"}}");
}

TEST(PPPDevice, NumbersAndEmptyTexts) {
  TPPPDevice d;
  d.ComNumber = -2;
  d.TCPPort = -1;
  d.TCPPortKKT = 0;
  d.SocksPort = INT32_MIN;
  EXPECT_EQ(d.ToJsonString(),
            "{\"handle_signals\":false,\"resender\":{\"host\":\"localhost\",\"port\":-1,\"remote_port\":0,"
            "\"socks_port\":-2147483648},\"transport\":{\"type\":\"serial\",\"path\":\"COM-2\"},\"ppp\":{\"our_ip\":"
            "\"\",\"peer_ip\":\"\",\"peer_dns\":\"\"}}");
}

// The peer_ip member of the document for one IP text.
std::string PeerIp(const String& AIp) {
  TPPPDevice d = Com3();
  d.IP = AIp;
  const std::string json = d.ToJsonString();
  const std::string from = "\"peer_ip\":\"", to = "\",\"peer_dns\"";
  const size_t begin = json.find(from) + from.size();
  return json.substr(begin, json.find(to) - begin);
}

TEST(PPPDevice, EscapesExactlyEight) {
  const std::pair<const char16_t*, std::string> cases[] = {
      {u"10.0.0.1/24", "10.0.0.1\\/24"},
      {u"a\tb", "a\\tb"},
      {u"say \"hi\"", "say \\\"hi\\\""},
      {u"back\\slash", "back\\\\slash"},
      {u"\b\f\n\r", "\\b\\f\\n\\r"},
      {u"raw\x01\x1F\x7F", "raw\x01\x1F\x7F"},
      {u"<>'&", "<>'&"},
  };
  for (const auto& c : cases) EXPECT_EQ(PeerIp(c.first), c.second) << Utf16ToUtf8(c.first);
}

// Characters outside ASCII reach the library in the active ANSI code page;
// those the code page lacks as its default character.
TEST(PPPDevice, DocumentInTheAnsiCodePage) {
  const unsigned acp = platform::AnsiCodePage();
  ASSERT_TRUE(acp == 1251 || acp == 1252 || acp == 65001) << acp;
  const String text = u"Ж\u4E2D";  // Cyrillic, CJK
  std::string expected;
  if (acp == 1251) expected = "\xC6?";
  if (acp == 1252) expected = "??";
  if (acp == 65001) expected = "\xD0\x96\xE4\xB8\xAD";
  EXPECT_EQ(PeerIp(text), expected);
}

// A character the code page lacks becomes its default character, never a
// look-alike: a full-width quotation mark must not close the string and let a
// register's text rewrite the document.
TEST(PPPDevice, NoLookAlikesInTheDocument) {
  const unsigned acp = platform::AnsiCodePage();
  ASSERT_TRUE(acp == 1251 || acp == 1252 || acp == 65001) << acp;
  const bool ansi = acp != 65001;
  // Each text, and its bytes where the code page is UTF-8 and so has it.
  const std::pair<const char16_t*, std::string> cases[] = {
      {u"\uFF02", "\xEF\xBC\x82"},  // full-width quotation mark, best fit '"'
      {u"\uFF3C", "\xEF\xBC\xBC"},  // full-width reverse solidus, best fit '\'
      {u"\u03B1", "\xCE\xB1"},      // Greek alpha, best fit 'a' in 1252
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.first));
    TPPPDevice d = Com3();
    d.DNS = String(u"8.8.8.8") + c.first;
    const std::string json = d.ToJsonString();
    const std::string tail = "\"peer_dns\":\"8.8.8.8" + (ansi ? "?" : c.second) + "\"}}";
    ASSERT_GE(json.size(), tail.size());
    EXPECT_EQ(json.substr(json.size() - tail.size()), tail);
  }

  // The whole attack: the document keeps COM3 as its only transport.
  TPPPDevice d = Com3();
  d.DNS = u"8.8.8.8\uFF02},\uFF02transport\uFF02:{\uFF02type\uFF02:\uFF02serial\uFF02,\uFF02path\uFF02:\uFF02COM9";
  const std::string json = d.ToJsonString();
  EXPECT_EQ(json.find("\"transport\""), json.rfind("\"transport\""));
  EXPECT_EQ(json.find("\"path\":\"COM9\""), std::string::npos);
  if (ansi) {
    EXPECT_NE(json.find("\"peer_dns\":\"8.8.8.8?},?transport?:{?type?:?serial?,?path?:?COM9\"}}"), std::string::npos);
  }
}

struct TNameCase {
  const char16_t* Name;
  bool Accepted;
  int32_t ComNumber;
};

TEST(PPPDevice, SectionNames) {
  const TNameCase cases[] = {
      {u"settings", false, 0}, {u"com3", false, 0},   {u"COM", false, 0},           {u"COM3a", false, 0},
      {u"XCOM3", false, 0},    {u"COM 3", true, 3},   {u"COM007", true, 7},         {u"COM-2", true, -2},
      {u"COM3", true, 3},      {u"COM$10", true, 16}, {u"COM\t3", false, 0},        {u"COM12", true, 12},
      {u"COMCOM3", false, 0},  {u"COM+4", true, 4},   {u"COM2147483648", false, 0},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Name));
    TIniFile ini;
    ini.LoadFromText(u"[" + String(c.Name) +
                     u"]\r\nTCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nIP=a\r\nIPKKT=b\r\nDNS=c\r\n");
    TPPPDevice d;
    d.ComNumber = 99;
    EXPECT_EQ(d.ReadFromSection(ini, c.Name), c.Accepted);
    EXPECT_EQ(d.ComNumber, c.Accepted ? c.ComNumber : 99);
  }
}

TEST(PPPDevice, ReadFromSectionValues) {
  TIniFile ini;
  ini.LoadFromText(
      u"[COM5]\r\nextra=1\r\ndns\r\nipkkt= 10.0.0.2\r\nIP =10.0.0.1\r\nSOCKSPORT=$438\r\ntcpportkkt=abc\r\n"
      u"TCPPort= 0x1F90 \r\n");
  TPPPDevice d;
  ASSERT_TRUE(d.ReadFromSection(ini, u"COM5"));
  EXPECT_EQ(d.ComNumber, 5);
  EXPECT_EQ(d.TCPPort, 8080);
  EXPECT_EQ(d.TCPPortKKT, 7778);  // abc: the default
  EXPECT_EQ(d.SocksPort, 1080);
  EXPECT_EQ(d.IP, u"10.0.0.1");
  EXPECT_EQ(d.IPKKT, u"10.0.0.2");
  EXPECT_EQ(d.DNS, u"8.8.8.8");  // key without "=": the default
}

TEST(PPPDevice, KeyWithoutEqualsVersusEmptyValue) {
  TIniFile ini;
  ini.LoadFromText(
      u"[COM1]\r\nTCPPort\r\nTCPPortKKT\r\nSocksPort\r\nIP\r\nIPKKT\r\nDNS\r\n"
      u"[COM2]\r\nTCPPort=\r\nTCPPortKKT=\r\nSocksPort=\r\nIP=\r\nIPKKT=\r\nDNS=\r\n");
  TPPPDevice bare, empty;
  ASSERT_TRUE(bare.ReadFromSection(ini, u"COM1"));
  ASSERT_TRUE(empty.ReadFromSection(ini, u"COM2"));
  EXPECT_EQ(bare.DNS, u"8.8.8.8");
  EXPECT_EQ(empty.DNS, u"");
  EXPECT_EQ(bare.TCPPort, 7777);
  EXPECT_EQ(empty.TCPPort, 7777);
  EXPECT_EQ(empty.SocksPort, 1080);
  EXPECT_NE(empty.ToJsonString().find("\"peer_dns\":\"\"}"), std::string::npos);
}

TEST(PPPDevice, MissingKeyRefusesAlthoughItHasADefault) {
  TIniFile ini;
  ini.LoadFromText(u"[COM4]\r\nTCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nIP=a\r\nIPKKT=b\r\n");
  TPPPDevice d = Com3();
  EXPECT_FALSE(d.ReadFromSection(ini, u"COM4"));
  EXPECT_EQ(d.ComNumber, 4);  // set before the keys were checked
  EXPECT_EQ(d.TCPPort, 7777);
  EXPECT_EQ(d.IP, u"192.168.1.1");
}

TEST(PPPDevice, SaveToSectionKeepsOtherKeys) {
  TIniFile ini;
  ini.LoadFromText(u"[COM3]\r\nComment=mine\r\nip=old\r\n");
  Com3().SaveToSection(ini, u"COM3");
  EXPECT_EQ(ini.SaveToText(),
            u"[COM3]\r\nComment=mine\r\nip=192.168.1.1\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\n"
            u"IPKKT=192.168.1.2\r\nDNS=8.8.8.8\r\n\r\n");
  TPPPDevice back;
  ASSERT_TRUE(back.ReadFromSection(ini, u"COM3"));
  EXPECT_EQ(back, Com3());
}

// The reason a section is refused comes from the read itself, which the
// configuring program's check then shows: the name, or the first key missing
// in the order the keys are checked.
TEST(PPPDevice, RefusalReasonOfEachRefusal) {
  const String all = u"TCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nIP=a\r\nIPKKT=b\r\nDNS=c\r\n";
  // The section's keys but one.
  auto without = [&](const char16_t* AKey) {
    String out;
    for (size_t pos = 0; pos < all.size();) {
      const size_t end = all.find(u"\r\n", pos) + 2;
      const String line = all.substr(pos, end - pos);
      if (line.compare(0, line.find(u'='), AKey) != 0) out += line;
      pos = end;
    }
    return out;
  };
  const auto missing = TSkipReason::MissingKey, name = TSkipReason::NotRegisterSection;
  const String cases[][2] = {
      {u"[COM3]\r\n" + all, u"read"},
      {u"[COM3]\r\nTCPPort\r\nTCPPortKKT\r\nSocksPort\r\nIP\r\nIPKKT\r\nDNS\r\n", u"read"},
      {u"[settings]\r\n" + all, u"name"},
      {u"[com3]\r\n" + all, u"name"},
      {u"[COM3a]\r\n" + all, u"name"},
      {u"[COM]\r\n" + all, u"name"},
      {u"[XCOM3]\r\n", u"name"},
      // Each key in turn, and of several the first in the order of the checks.
      {u"[COM3]\r\n", u"TCPPort"},
      {u"[COM3]\r\nDNS=1\r\nIP=2\r\n", u"TCPPort"},
      {u"[COM3]\r\n" + without(u"TCPPort"), u"TCPPort"},
      {u"[COM3]\r\n" + without(u"TCPPortKKT"), u"TCPPortKKT"},
      {u"[COM3]\r\n" + without(u"SocksPort"), u"SocksPort"},
      {u"[COM3]\r\n" + without(u"IP"), u"IP"},
      {u"[COM3]\r\n" + without(u"IPKKT"), u"IPKKT"},
      {u"[COM3]\r\n" + without(u"DNS"), u"DNS"},
      {u"[COM3]\r\nTCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nDNS=c\r\n", u"IP"},
      {u"[COM3]\r\nTCPPortKKT=2\r\nIPKKT=b\r\n[other]\r\nTCPPort=1\r\n", u"TCPPort"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c[0]));
    TIniFile ini;
    ini.LoadFromText(c[0]);
    ASSERT_FALSE(ini.Sections().empty());
    TPPPDevice d;
    TSectionSkip refusal;
    refusal.Key = u"left over";
    const bool read = d.ReadFromSection(ini.Sections().front(), &refusal);
    EXPECT_EQ(read, c[1] == u"read");
    if (read) continue;
    EXPECT_EQ(refusal.Reason, c[1] == u"name" ? name : missing);
    EXPECT_EQ(Utf16ToUtf8(refusal.Key), c[1] == u"name" ? "" : Utf16ToUtf8(c[1]));
    // The quiet read refuses the same sections.
    TPPPDevice quiet;
    EXPECT_FALSE(quiet.ReadFromSection(ini.Sections().front()));
  }
}

// The read of a section's kept lines, the one every other read goes through:
// each key's line gives its value or the key's default, and the keys whose
// default was taken are told; a refused section leaves the record and that
// set as they were, but for the COM number of a register's name.
TEST(PPPDevice, ReadFromKeptLines) {
  struct TCase {
    const char16_t* Name;
    // The six lines in the order of the keys; null: no line of that key, "-": a line without "=".
    const char16_t* Values[6];
    bool Read;
    TRegisterKeySet Defaulted;
    TSkipReason Reason;
    const char16_t* MissingKey;
  };
  const auto name = TSkipReason::NotRegisterSection, missing = TSkipReason::MissingKey;
  const TCase cases[] = {
      {u"COM3", {u"1", u"2", u"3", u"a", u"b", u"c"}, true, 0, name, u""},
      {u"COM3", {u"x", u"2", u"3", u"a", u"b", u"c"}, true, 1, name, u""},
      {u"COM3", {u"1", u"-", u"$", u"a", u"b", u"c"}, true, 2 | 4, name, u""},
      {u"COM3", {u"1", u"2", u"3", u"-", u"b", u"-"}, true, 8 | 32, name, u""},
      {u"COM3", {u"1", u"2", u"3", u"", u"", u""}, true, 0, name, u""},
      {u"COM3", {u"-", u"-", u"-", u"-", u"-", u"-"}, true, 63, name, u""},
      {u"COM3", {u"1", u"2", u"3", u"a", nullptr, u"c"}, false, 0, missing, u"IPKKT"},
      {u"COM3", {nullptr, u"2", u"3", u"a", u"b", nullptr}, false, 0, missing, u"TCPPort"},
      {u"COM3", {u"1", u"2", u"3", u"a", u"b", nullptr}, false, 0, missing, u"DNS"},
      {u"settings", {u"1", u"2", u"3", u"a", u"b", u"c"}, false, 0, name, u""},
      {u"COM3x", {u"1", u"2", u"3", u"a", u"b", u"c"}, false, 0, name, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Name) + " " + std::to_string(&c - cases));
    TRegisterLines lines;
    lines.Name = c.Name;
    for (size_t key = 0; key < 6; ++key) {
      if (c.Values[key] == nullptr) continue;
      const bool hasValue = String(c.Values[key]) != u"-";
      lines.Keys[key] = {kRegisterKeys[key].Name, hasValue ? c.Values[key] : u"", hasValue};
    }
    TPPPDevice d = Com3();
    d.ComNumber = 99;
    TSectionSkip refusal;
    refusal.OtherSection = u"left over";
    TRegisterKeySet defaulted = 0x80;
    ASSERT_EQ(d.ReadFromSection(lines, &refusal, &defaulted), c.Read);
    if (!c.Read) {
      EXPECT_EQ(refusal.Reason, c.Reason);
      EXPECT_EQ(Utf16ToUtf8(refusal.Key), Utf16ToUtf8(c.MissingKey));
      EXPECT_EQ(refusal.OtherSection, u"");
      EXPECT_EQ(defaulted, 0x80);
      TPPPDevice expected = Com3();
      expected.ComNumber = c.Reason == missing ? 3 : 99;
      EXPECT_EQ(d, expected);
      continue;
    }
    EXPECT_EQ(defaulted, c.Defaulted);
    EXPECT_EQ(d.ComNumber, 3);
    // A key whose default was taken has its default; any other its value.
    for (size_t key = 0; key < 6; ++key) {
      const TRegisterKey& k = kRegisterKeys[key];
      const String expected = (c.Defaulted & (1u << key)) != 0
                                  ? (k.Integer != nullptr ? IntToString(k.IntegerDefault) : String(k.TextDefault))
                                  : String(c.Values[key]);
      EXPECT_EQ(Utf16ToUtf8(RegisterValueText(d, k)), Utf16ToUtf8(expected)) << Utf16ToUtf8(k.Name);
    }
  }
}

// The INI object's sections go through the same read: a repeated key's last
// line counts, and a section asked for by another spelling of its name is
// read by the name asked for.
TEST(PPPDevice, IniSectionsReadByTheirLastLines) {
  TIniFile ini;
  ini.LoadFromText(
      u"[com7]\r\nTCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nIP=a\r\nIPKKT=b\r\nDNS=c\r\n"
      u"[other]\r\n[COM7]\r\ntcpport=11\r\nIP\r\nDNS=d\r\nTCPPort=x\r\nTCPPortKKT=22\r\n");
  TPPPDevice byName;
  ASSERT_TRUE(byName.ReadFromSection(ini, u"COM7"));
  EXPECT_EQ(byName.ComNumber, 7);
  EXPECT_EQ(byName.TCPPort, 7777);  // "x", the last line
  EXPECT_EQ(byName.TCPPortKKT, 22);
  EXPECT_EQ(byName.SocksPort, 3);
  EXPECT_EQ(byName.IP, u"");
  EXPECT_EQ(byName.IPKKT, u"b");
  EXPECT_EQ(byName.DNS, u"d");
  // Found by its first spelling, the section is no register section.
  TPPPDevice bySection;
  TSectionSkip refusal;
  EXPECT_FALSE(bySection.ReadFromSection(ini.Sections().front(), &refusal));
  EXPECT_EQ(refusal.Reason, TSkipReason::NotRegisterSection);
  EXPECT_FALSE(TPPPDevice().ReadFromSection(ini, u"COM8"));
}

}  // namespace
