// The configuring program's judgements on single names and values, as tables.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "CfgAddress.h"
#include "CfgCollision.h"
#include "CfgNames.h"
#include "CfgReport.h"
#include "CfgText.h"
#include "settings/PPPDevice.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ServiceValues.h"
#include "support/MemorySource.h"

namespace {

using namespace std::string_view_literals;

struct TAddressCase {
  const char16_t* Text;
  bool DottedQuad;
};

const TAddressCase kAddresses[] = {
    {u"192.168.1.1", true},
    {u"0.0.0.0", true},
    {u"255.255.255.255", true},
    {u"10.0.0.256", false},
    {u"192.168.1", false},
    {u"1.2.3.4.5", false},
    {u"1..3.4", false},
    {u"1.2.3.", false},
    {u".1.2.3", false},
    {u"192.168.001.001", false},  // leading zeros: octal to some readers
    {u"1.2.3.-4", false},
    {u"+1.2.3.4", false},
    {u" 1.2.3.4", false},
    {u"1.2.3.4 ", false},
    {u"1.2.3.1000", false},
    {u"0x1.2.3.4", false},
    {u"kkt-3.local", false},
    {u"\uFF11.2.3.4", false},  // a full-width digit
    {u"", false},
};

TEST(CfgAddress, DottedQuadForms) {
  for (const TAddressCase& c : kAddresses) EXPECT_EQ(IsDottedQuad(c.Text), c.DottedQuad) << Utf16ToUtf8(c.Text);
}

TEST(CfgAddress, DnsMayBeEmptyButNotAList) {
  EXPECT_EQ(CheckAddressValue(u"--dns", u""), u"");
  EXPECT_EQ(CheckAddressValue(u"--dns", u"1.1.1.1"), u"");
  EXPECT_EQ(CheckAddressValue(u"--dns", u"8.8.8.8 1.1.1.1"),
            u"Значение --dns должно быть пустым или одним адресом IPv4 вида 8.8.8.8: 8.8.8.8 1.1.1.1");
  EXPECT_EQ(CheckAddressValue(u"--ip", u""), u"Значение --ip должно быть адресом IPv4 вида 192.168.1.1: ");
}

struct TNameCase {
  std::u16string_view Section;
  bool Found;
  int32_t Com;
  const char16_t* Advice;
};

const TNameCase kNames[] = {
    {u"com3", true, 3, u"строчные буквы вместо заглавных COM; напишите [COM3]"},
    {u"Com3", true, 3, u"строчные буквы вместо заглавных COM; напишите [COM3]"},
    {u"\u0421OM3", true, 3, u"кириллическая буква \u0421 вместо латинской; напишите [COM3]"},
    {u"C O M 12", true, 12, u"в имени пробел; напишите [COM12]"},
    {u"COM\t3", true, 3, u"в имени пробел; напишите [COM3]"},
    {u"\u00A0COM3", true, 3, u"в имени неразрывный пробел (U+00A0); напишите [COM3]"},
    {u"COM\u20073", true, 3, u"в имени невидимый пробельный символ; напишите [COM3]"},
    {u"C\0O\0M\0-2"sv, true, -2,
     u"в имени символы NUL (файл похож на UTF-16 без метки порядка байтов); напишите [COM-2]"},
    {u"com$A", true, 10, u"строчные буквы вместо заглавных COM; напишите [COM10]"},
    {u"COM3", false, 0, u""},  // the service takes it
    {u"Printer", false, 0, u""},
    {u"com", false, 0, u""},
    {u"com3a", false, 0, u""},
    {u"xcom3", false, 0, u""},
    {u"communication", false, 0, u""},
    {u"K\u041eM3", false, 0, u""},  // not a look-alike of C
};

TEST(CfgNames, NearRegisterNames) {
  for (const TNameCase& c : kNames) {
    const String section(c.Section);
    const TNearMiss miss = NearRegisterName(section);
    EXPECT_EQ(miss.Found, c.Found) << Utf16ToUtf8(section);
    if (!c.Found) continue;
    EXPECT_EQ(miss.ComNumber, c.Com) << Utf16ToUtf8(section);
    EXPECT_EQ(miss.Advice, c.Advice) << Utf16ToUtf8(section);
  }
}

TEST(CfgNames, RegisterNumberOfServiceNamesAndNearMisses) {
  int32_t n = 0;
  EXPECT_TRUE(RegisterNumberOf(u"COM-2", n));
  EXPECT_EQ(n, -2);
  EXPECT_TRUE(RegisterNumberOf(u"COM007", n));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(RegisterNumberOf(u"\u0441\u043e\u043c5", n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(RegisterNumberOf(u"settings", n));
}

struct TKeyCase {
  const char16_t* Key;
  bool Settings;
  const char16_t* Nearest;  // null: none close enough
};

// The names the check offers, from the same key tables it uses.
template <typename TKey, size_t N>
std::vector<const char16_t*> Names(const TKey (&AKeys)[N]) {
  std::vector<const char16_t*> names;
  for (const TKey& key : AKeys) names.push_back(key.Name);
  return names;
}

const TKeyCase kKeys[] = {
    {u"AddFirewalRule", true, u"AddFirewallRule"},
    {u"addfirewallrules", true, u"AddFirewallRule"},
    {u"AddFirewalRul", true, u"AddFirewallRule"},
    {u"AddFireRule", true, nullptr},
    {u"Logfil", true, u"LogFile"},
    {u"Lg", true, u"Log"},
    {u"Logs", true, u"Log"},
    {u"Colour", true, nullptr},
    {u"LogMaxFile", true, u"LogMaxFiles"},
    {u"RetryMaxSecond", true, u"RetryMaxSeconds"},
    {u"ErrorWindowSecs", true, nullptr},
    {u"DSN", false, u"DNS"},  // two letters swapped: one slip
    {u"DNS1", false, u"DNS"},
    {u"IP_KKT", false, u"IPKKT"},
    {u"IPKTT", false, u"IPKKT"},
    {u"SockPort", false, u"SocksPort"},
    {u"TCPPortKK", false, u"TCPPortKKT"},
    {u"TCP-Port", false, u"TCPPort"},
    {u"Port", false, nullptr},
    {u"Note", false, nullptr},
    {u"X", false, nullptr},
};

TEST(CfgNames, NearestKnownKey) {
  for (const TKeyCase& c : kKeys) {
    const std::vector<const char16_t*> known = c.Settings ? Names(kServiceKeys) : Names(kRegisterKeys);
    const char16_t* got = NearestKey(c.Key, known.data(), known.size());
    const auto text = [](const char16_t* AKey) { return AKey == nullptr ? String(u"(none)") : String(AKey); };
    EXPECT_EQ(text(got), text(c.Nearest)) << Utf16ToUtf8(c.Key);
  }
}

TEST(CfgText, ControlCharactersBecomeEscapes) {
  EXPECT_EQ(Printable(u"a\tb\nc"), u"a\\x09b\nc");
  EXPECT_EQ(Printable(String(u"C\0O", 3)), u"C\\x00O");
  EXPECT_EQ(Printable(u"\x1b[31mred"), u"\\x1B[31mred");
  EXPECT_EQ(Printable(u"\x7f\u0085\u00a0"), u"\\x7F\\x85\u00a0");
  EXPECT_EQ(Printable(u"abc\u202Efed"), u"abc\\u202Efed");
  EXPECT_EQ(Printable(u"журнал C:\\logs"), u"журнал C:\\logs");
}

TEST(CfgText, FileErrorsInRussianWithTheSystemsReason) {
  EXPECT_EQ(FileErrorText(u"Cannot open file \"C:\\a b\\tovriksvc.ini\". Access denied."),
            u"не удаётся открыть файл \"C:\\a b\\tovriksvc.ini\": Access denied.");
  EXPECT_EQ(FileErrorText(u"Cannot create file \"x.tmp\". Disk full"), u"не удаётся создать файл \"x.tmp\": Disk full");
  EXPECT_EQ(FileErrorText(u"Cannot write file \"x\". Отказано в доступе."),
            u"не удаётся записать файл \"x\": Отказано в доступе.");
  EXPECT_EQ(FileErrorText(u"bad allocation"), u"bad allocation");
}

TPPPDevice Register(int32_t ACom, int32_t APort, int32_t ASocks) {
  TPPPDevice d;
  d.ComNumber = ACom;
  d.TCPPort = APort;
  d.SocksPort = ASocks;
  return d;
}

TEST(CfgReport, RegisterNotFoundNamesTheRegistersThere) {
  EXPECT_EQ(RegisterNotFound(9, {Register(3, 7777, 1080), Register(4, 7778, 1080)}),
            u"Касса COM9 в файле не найдена; в файле есть: COM3, COM4");
  EXPECT_EQ(RegisterNotFound(9, {Register(12, 7777, 1080)}), u"Касса COM9 в файле не найдена; в файле есть: COM12");
  EXPECT_EQ(RegisterNotFound(-2, {}), u"Касса COM-2 в файле не найдена; в файле нет ни одной кассы");
}

// The holder named is the one the refusal of AddSafe found; the registers are
// read from a file, as the service's read lets a TCP port equal to another
// register's SOCKS port pass.
TEST(CfgCollision, RefusalNamesTheHolder) {
  const std::string file =
      "[COM3]\nTCPPort=7777\nTCPPortKKT=7778\nSocksPort=1090\nIP=10.0.0.1\nIPKKT=10.0.0.2\nDNS=8.8.8.8\n"
      "[COM4]\nTCPPort=1090\nTCPPortKKT=7778\nSocksPort=1080\nIP=10.0.0.3\nIPKKT=10.0.0.4\nDNS=8.8.8.8\n";
  struct TCase {
    int32_t Com, Port, Socks;
    const char16_t *Ip, *Ipkkt, *Owner;
  };
  const TCase cases[] = {
      {3, 1, 2, u"a", u"b", u"COM3"},
      {5, 1080, 1081, u"a", u"b", u"COM4 (SocksPort=1080)"},
      // The TCP port message names the register forwarding that port, not the one using it for SOCKS.
      {5, 1090, 1081, u"a", u"b", u"COM4 (TCPPort=1090)"},
      {5, 1091, 1090, u"10.0.0.4", u"b", u"COM4 (IPKKT=10.0.0.4)"},
      {5, 1091, 1090, u"a", u"10.0.0.1", u"COM3 (IP=10.0.0.1)"},
      // No other register's value: the new register's own SOCKS port, equal addresses.
      {5, 1091, 1091, u"a", u"b", u""},
      {5, 1091, 1090, u"a", u"a", u""},
  };
  for (const TCase& c : cases) {
    TMemorySource source(file, file.size());
    TPPPServiceSettings settings;
    settings.ReadFromSource(&source, file.size(), nullptr);
    ASSERT_EQ(settings.Devices().size(), 2u);
    try {
      settings.AddSafe(c.Com, c.Port, 7778, c.Socks, c.Ip, c.Ipkkt, u"8.8.8.8");
      ADD_FAILURE() << "accepted COM" << c.Com;
    } catch (const Exception& e) {
      EXPECT_EQ(Utf16ToUtf8(CollisionOwner(e)), Utf16ToUtf8(c.Owner)) << Utf16ToUtf8(e.Message());
    }
  }
}

}  // namespace
