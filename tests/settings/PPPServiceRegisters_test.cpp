/*
 * Checks how registers enter and leave the list that TPPPServiceSettings keeps in memory. The
 * tests fill that list through AddSafe, which takes explicit values and refuses collisions, or
 * through AddAuto, which first searches for a free forwarding port and a free pair of addresses. A
 * refusal is an exception; Refusal turns it into text to compare with the message constants, and
 * the list size then shows that nothing was added. Device builds whole expected records. Settings
 * objects are local to a test or a table row, so no list carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/exception.h"
#include "settings/PPPServiceSettings.h"
#include "support/ScratchFolder.h"

namespace {

// The message the call raised, or "" when it returned.
String Refusal(const std::function<void()>& ACall) {
  // Only Exception and its descendants become text; anything else escapes and fails the test. An
  // empty result stands for success, so a refusal with an empty message would pass for an accepted
  // call.
  try {
    ACall();
  } catch (const Exception& e) {
    return e.Message();
  }
  return String();
}

// The parameters stand in the order AddSafe takes them, so one table row can feed both the call
// and the expected record.
TPPPDevice Device(int32_t ACom, int32_t APort, int32_t APortKkt, int32_t ASocks, const char16_t* AIp,
                  const char16_t* AIpkkt, const char16_t* ADns) {
  TPPPDevice d;
  d.ComNumber = ACom;
  d.TCPPort = APort;
  d.TCPPortKKT = APortKkt;
  d.SocksPort = ASocks;
  d.IP = AIp;
  d.IPKKT = AIpkkt;
  d.DNS = ADns;
  return d;
}

// The texts are compared whole, so rewording a message in the settings class means changing it
// here too.
const char16_t kComUsed[] = u"Устройство с таким номером COM порта уже добавлено";
const char16_t kPortUsed[] = u"Устройство с таким номером TCP порта уже добавлено";
const char16_t kIPUsed[] = u"Устройство с таким адресом IP уже добавлено";
const char16_t kIPKKTUsed[] = u"Устройство с таким адресом IP KKT уже добавлено";
const char16_t kSameAddresses[] = u"Адреса IP и KKT IP не должны совпадать";
const char16_t kNoFreePort[] = u"Нет свободного TCP порта";
const char16_t kPortHeldAsSocks[] = u"TCP порт уже занят портом SOCKS другого устройства";
const char16_t kPortIsOwnSocks[] = u"Порты TCP и SOCKS не должны совпадать";

TEST(Registration, AddAutoOnEmptyListThenSecond) {
  TPPPServiceSettings s;
  s.AddAuto(3, 7777, 7778);
  s.AddAuto(4, 7777, 7778);
  ASSERT_EQ(s.Devices().size(), 2u);
  // The first register gets the start port unchanged. The second asks for 7777 as well and moves
  // on to 7778; its address search passes .1/.2 and .2/.3, which touch addresses in use, and stops
  // at .3/.4.
  EXPECT_EQ(s.Devices()[0], Device(3, 7777, 7778, 1080, u"192.168.1.1", u"192.168.1.2", u"8.8.8.8"));
  // 7778 is only the first register's TCPPortKKT, so it is free as a forwarding port.
  EXPECT_EQ(s.Devices()[1], Device(4, 7778, 7778, 1080, u"192.168.1.3", u"192.168.1.4", u"8.8.8.8"));
}

struct TPairCase {
  const char16_t* Ip;
  const char16_t* Ipkkt;
  const char16_t* ExpectedIp;
  const char16_t* ExpectedIpkkt;
};

TEST(Registration, AddressPairSearch) {
  const TPairCase cases[] = {
      {u"10.0.0.1", u"192.168.1.2", u"192.168.1.3", u"192.168.1.4"},   // 2 in use as IPKKT
      {u"192.168.1.2", u"10.0.0.1", u"192.168.1.3", u"192.168.1.4"},   // 2 in use as IP
      {u"192.168.1.1", u"10.0.0.1", u"192.168.1.2", u"192.168.1.3"},   // 1 in use as IP
      {u"10.0.0.1", u"192.168.1.1", u"192.168.1.2", u"192.168.1.3"},   // 1 in use as IPKKT
      {u"192.168.1.01", u"10.0.0.1", u"192.168.1.1", u"192.168.1.2"},  // exact text only
  };
  for (const TPairCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(String(c.Ip) + u" " + c.Ipkkt));
    TPPPServiceSettings s;
    // Port 5000 and SocksPort 1080 stay clear of the start port 7777, so the address pair alone
    // decides the outcome.
    s.AddSafe(1, 5000, 5001, 1080, c.Ip, c.Ipkkt, u"8.8.8.8");
    s.AddAuto(2, 7777, 7778);
    ASSERT_EQ(s.Devices().size(), 2u);
    EXPECT_EQ(s.Devices()[1].IP, c.ExpectedIp);
    EXPECT_EQ(s.Devices()[1].IPKKT, c.ExpectedIpkkt);
  }
}

struct TRefusalCase {
  const char* What;
  int32_t Com, Port, PortKkt, Socks;
  const char16_t* Ip;
  const char16_t* Ipkkt;
  const char16_t* Message;  // empty: accepted
};

// Rows break several rules at once, and the message expected tells which test runs first. In the
// third row port 7777 and both addresses are in use, yet the port is what gets reported.
// Reordering the tests in AddSafe changes these results.
TEST(Registration, AddSafeTestsInOrder) {
  // The list holds COM3 with port 7777 and addresses .1/.2 throughout.
  const TRefusalCase cases[] = {
      {"COM before TCP port", 3, 7777, 1, 1, u"a", u"b", kComUsed},
      {"COM before everything", 3, 7777, 1, 1, u"192.168.1.1", u"192.168.1.1", kComUsed},
      {"TCP port before addresses", 4, 7777, 1, 1, u"192.168.1.1", u"192.168.1.2", kPortUsed},
      {"TCP port used before its SOCKS tests", 4, 7777, 1, 7777, u"a", u"b", kPortUsed},
      {"TCP port held as another's SocksPort", 4, 1080, 1, 1, u"a", u"b", kPortHeldAsSocks},
      {"another's SocksPort before the own", 4, 1080, 1, 1080, u"a", u"b", kPortHeldAsSocks},
      {"TCP port equal to the own SocksPort", 4, 5000, 1, 5000, u"a", u"b", kPortIsOwnSocks},
      {"SOCKS tests before addresses", 4, 1080, 1, 1, u"192.168.1.1", u"192.168.1.1", kPortHeldAsSocks},
      {"IP held as another's IPKKT", 4, 1, 1, 2, u"192.168.1.2", u"b", kIPUsed},
      {"IP held as another's IP", 4, 1, 1, 2, u"192.168.1.1", u"b", kIPUsed},
      {"IPKKT held as another's IP", 4, 1, 1, 2, u"a", u"192.168.1.1", kIPKKTUsed},
      {"IPKKT held as another's IPKKT", 4, 1, 1, 2, u"a", u"192.168.1.2", kIPKKTUsed},
      {"IP before IPKKT", 4, 1, 1, 2, u"192.168.1.1", u"192.168.1.2", kIPUsed},
      {"equal free addresses", 4, 1, 1, 2, u"10.0.0.9", u"10.0.0.9", kSameAddresses},
      {"TCPPortKKT and SocksPort equal to another's TCPPort", 4, 1, 7777, 7777, u"a", u"b", u""},
      {"no range tests", 0, -5, 70000, -1, u"", u"x", u""},
  };
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh object per row: an accepted register would otherwise collide with the rows after it.
    TPPPServiceSettings s;
    s.AddSafe(3, 7777, 7778, 1080, u"192.168.1.1", u"192.168.1.2", u"8.8.8.8");
    // The DNS differs from the first register's, so an accepted record shows that the argument
    // itself was stored.
    const String message = Refusal([&] { s.AddSafe(c.Com, c.Port, c.PortKkt, c.Socks, c.Ip, c.Ipkkt, u"1.1.1.1"); });
    EXPECT_EQ(message, c.Message);
    if (message.empty()) {
      ASSERT_EQ(s.Devices().size(), 2u);
      EXPECT_EQ(s.Devices()[1], Device(c.Com, c.Port, c.PortKkt, c.Socks, c.Ip, c.Ipkkt, u"1.1.1.1"));
    } else {
      EXPECT_EQ(s.Devices().size(), 1u);
    }
  }
}

// The forwarding port skips every register's TCPPort and SocksPort and the
// new register's own SocksPort 1080, but not a register's TCPPortKKT.
TEST(Registration, AddAutoPortSearchSkipsSocksPorts) {
  const struct {
    const char* What;
    int32_t Port, PortKkt, Socks;  // of the one register in the list
    int32_t Start, Expected;
  } cases[] = {
      {"another's SocksPort", 5000, 5001, 7777, 7777, 7778},
      {"the own SocksPort", 5000, 5001, 5002, 1080, 1081},
      {"TCPPort, then SocksPort", 1081, 5001, 1082, 1080, 1083},
      {"TCPPortKKT is free", 5000, 7777, 5002, 7777, 7777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPPPServiceSettings s;
    s.AddSafe(3, c.Port, c.PortKkt, c.Socks, u"10.0.0.1", u"10.0.0.2", u"");
    // Asked before AddAuto, which adds a register and so changes what is free. Both must agree:
    // from 1080 the third row passes the own SocksPort 1080, the TCPPort 1081 and the SocksPort
    // 1082, and ends at 1083.
    EXPECT_EQ(s.FreeTCPPort(c.Start), c.Expected);
    s.AddAuto(4, c.Start, 7778);
    ASSERT_EQ(s.Devices().size(), 2u);
    EXPECT_EQ(s.Devices()[1].TCPPort, c.Expected);
  }
}

// The service keeps reading a file that AddSafe would not have written.
TEST(Registration, ReadStillAcceptsTCPPortEqualToASocksPort) {
  TScratchFolder dir;
  dir.Write("s.ini",
            "[COM3]\r\nTCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.0.1\r\nIPKKT=10.0.0.2\r\nDNS=\r\n"
            "[COM4]\r\nTCPPort=1080\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.0.3\r\nIPKKT=10.0.0.4\r\nDNS=\r\n");
  TPPPServiceSettings s;
  s.ReadFromFile(dir.File("s.ini"));
  ASSERT_EQ(s.Devices().size(), 2u);
  EXPECT_EQ(s.Devices()[1], Device(4, 1080, 7778, 1080, u"10.0.0.3", u"10.0.0.4", u""));
  // Port 1081 is held by no other register, so the test against the own SocksPort is the one that
  // refuses.
  EXPECT_EQ(Refusal([&] { s.AddSafe(5, 1081, 7778, 1081, u"10.0.0.5", u"10.0.0.6", u""); }), kPortIsOwnSocks);
}

TEST(Registration, AddAutoWithUsedComNumberSearchesThenRefuses) {
  TPPPServiceSettings s;
  s.AddAuto(3, 7777, 7778);
  // Only the COM number collides here: port 7778 and the addresses .3/.4 were there for the search
  // to find.
  EXPECT_EQ(Refusal([&] { s.AddAuto(3, 7777, 7778); }), kComUsed);
  EXPECT_EQ(s.Devices().size(), 1u);
}

TEST(Registration, ExhaustedAddressRange) {
  TPPPServiceSettings s;
  // Every odd host number is taken, so every pair i, i + 1 holds one address in use.
  for (int32_t i = 1; i <= 255; i += 2)
    s.AddSafe(100 + i, 1000 + i, 0, 0, u"192.168.1." + IntToString(i), u"10.1.0." + IntToString(i), u"");
  const size_t count = s.Devices().size();
  // The IPKKT values lie in another network, so the odd hosts alone block the pairs. The port
  // search succeeds, and the failed address search surfaces as the message for two equal
  // addresses.
  EXPECT_EQ(Refusal([&] { s.AddAuto(1, 7777, 7778); }), kSameAddresses);
  EXPECT_EQ(s.Devices().size(), count);
  // A register with an empty address makes the address tests refuse first.
  s.AddSafe(2, 2, 0, 0, u"", u"10.2.0.1", u"");
  // The list now holds an empty IP, and the IP test comes before the test for equal addresses, so
  // the same failed search gives another message.
  EXPECT_EQ(Refusal([&] { s.AddAuto(1, 7777, 7778); }), kIPUsed);
  EXPECT_EQ(s.Devices().size(), count + 1);
}

// The last pair is .254 and .255; there is no host .256 to pair .255 with.
TEST(Registration, AddressRangeEndsAtHost255) {
  const struct {
    int32_t LastHostInUse;
    const char16_t* Ip;  // empty: refused
    const char16_t* Ipkkt;
  } cases[] = {
      {253, u"192.168.1.254", u"192.168.1.255"},
      {254, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LastHostInUse);
    TPPPServiceSettings s;
    // Hosts 1 up to the last one are taken without gaps. With 253 the pair .254/.255 is left; with
    // 254 only .255 is free and has no partner.
    for (int32_t i = 1; i <= c.LastHostInUse; ++i)
      s.AddSafe(100 + i, 1000 + i, 0, 0, u"192.168.1." + IntToString(i), u"10.1.0." + IntToString(i), u"");
    const size_t count = s.Devices().size();
    const String message = Refusal([&] { s.AddAuto(1, 7777, 7778); });
    if (*c.Ip == u'\0') {
      EXPECT_EQ(message, kSameAddresses);
      EXPECT_EQ(s.Devices().size(), count);
    } else {
      EXPECT_EQ(message, u"");
      ASSERT_EQ(s.Devices().size(), count + 1);
      EXPECT_EQ(s.Devices().back(), Device(1, 7777, 7778, 1080, c.Ip, c.Ipkkt, u"8.8.8.8"));
    }
  }
}

TEST(Registration, ExhaustedPortRange) {
  TPPPServiceSettings s;
  s.AddSafe(1, 65534, 0, 0, u"10.0.0.1", u"10.0.0.2", u"");
  s.AddSafe(2, 65535, 0, 0, u"10.0.0.3", u"10.0.0.4", u"");
  // Both ports from the start up to the highest, 65535, are taken, so the search has nothing to
  // offer.
  EXPECT_EQ(Refusal([&] { s.AddAuto(5, 65534, 7778); }), kNoFreePort);
  EXPECT_EQ(s.Devices().size(), 2u);
  // The messages of AddSafe keep their precedence.
  EXPECT_EQ(Refusal([&] { s.AddAuto(1, 65534, 7778); }), kComUsed);
  // A start above the highest port is used unchanged.
  s.AddAuto(6, 70000, 7778);
  ASSERT_EQ(s.Devices().size(), 3u);
  EXPECT_EQ(s.Devices()[2].TCPPort, 70000);
  // One free port left below the end: it is found.
  TPPPServiceSettings t;
  t.AddSafe(1, 65534, 0, 0, u"10.0.0.1", u"10.0.0.2", u"");
  t.AddAuto(2, 65534, 7778);
  EXPECT_EQ(t.Devices()[1].TCPPort, 65535);
}

TEST(Registration, RemoveKeepsOthersAndServiceValues) {
  TPPPServiceSettings s;
  // These three differ from a new object's values, so the checks after Remove would notice a
  // reset.
  s.SetLog(true);
  s.SetLogFile(u"x.log");
  s.SetAddFirewallRule(true);
  s.AddAuto(3, 7777, 7778);
  s.AddAuto(4, 7777, 7778);
  s.AddAuto(5, 7777, 7778);
  // This frees port 7778 and the addresses .3/.4, which lie between those of the two registers
  // that stay.
  s.Remove(4);
  ASSERT_EQ(s.Devices().size(), 2u);
  EXPECT_EQ(s.Devices()[0].ComNumber, 3);
  EXPECT_EQ(s.Devices()[1].ComNumber, 5);
  EXPECT_TRUE(s.Log());
  EXPECT_EQ(s.LogFile(), u"x.log");
  EXPECT_TRUE(s.AddFirewallRule());
  EXPECT_EQ(Refusal([&] { s.Remove(4); }), u"Устройство с таким номером COM порта не найдено");
  EXPECT_EQ(s.Devices().size(), 2u);
  // The freed port and addresses are offered again.
  s.AddAuto(6, 7777, 7778);
  // The new register takes the freed values in the middle of the range but is appended at the end
  // of the list.
  EXPECT_EQ(s.Devices()[2], Device(6, 7778, 7778, 1080, u"192.168.1.3", u"192.168.1.4", u"8.8.8.8"));
}

}  // namespace
