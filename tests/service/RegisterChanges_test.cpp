// The comparison of a settings file read again with the running registers.
#include <gtest/gtest.h>

#include "service/RegisterChanges.h"

namespace {

TPPPDevice Register(int32_t ACom, int32_t APort) {
  TPPPDevice d;
  d.ComNumber = ACom;
  d.TCPPort = APort;
  d.TCPPortKKT = APort + 100;
  d.SocksPort = APort + 200;
  d.IP = u"10.1." + IntToString(ACom) + u".1";
  d.IPKKT = u"10.1." + IntToString(ACom) + u".2";
  d.DNS = u"8.8.8.8";
  return d;
}

// "COM3" for each register, in order.
std::vector<String> Coms(const std::vector<TPPPDevice>& ADevices) {
  std::vector<String> out;
  for (const TPPPDevice& d : ADevices) out.push_back(u"COM" + IntToString(d.ComNumber));
  return out;
}

// Names each change by its New record, the settings wanted from now on.
std::vector<String> Coms(const std::vector<TRegisterChange>& AChanges) {
  std::vector<String> out;
  for (const TRegisterChange& c : AChanges) out.push_back(u"COM" + IntToString(c.New.ComNumber));
  return out;
}

}  // namespace

TEST(RegisterChanges, EachRegisterByItsComNumber) {
  const TPPPDevice com3 = Register(3, 7001), com4 = Register(4, 7002), com5 = Register(5, 7003);
  TPPPDevice com4Port = com4;
  com4Port.TCPPort = 7010;
  TPPPDevice com4Dns = com4;
  // Only DNS differs from com4, so clearing one text field must be enough to count as a change.
  com4Dns.DNS = u"";
  // COM5 takes the port COM3 gave up: two changes, one gone.
  TPPPDevice com5OnOld3 = com5;
  // ComNumber stays 5: pairing by port instead would match this record with COM3 and report COM5
  // as gone.
  com5OnOld3.TCPPort = 7001;
  const struct {
    const char* Name;
    std::vector<TPPPDevice> Running, Wanted;
    // Expected order matters, as whole vectors are compared: Gone follows Running, while the other
    // three follow Wanted, so "new" expects COM5 before COM4.
    std::vector<String> Gone, Changed, Added, Kept;
  } cases[] = {
      {"the same", {com3, com4}, {com3, com4}, {}, {}, {}, {u"COM3", u"COM4"}},
      {"reordered", {com3, com4}, {com4, com3}, {}, {}, {}, {u"COM4", u"COM3"}},
      {"a key changed", {com3, com4}, {com3, com4Port}, {}, {u"COM4"}, {}, {u"COM3"}},
      {"an empty DNS", {com3, com4}, {com3, com4Dns}, {}, {u"COM4"}, {}, {u"COM3"}},
      {"gone", {com3, com4, com5}, {com4}, {u"COM3", u"COM5"}, {}, {}, {u"COM4"}},
      {"new", {com3}, {com5, com3, com4}, {}, {}, {u"COM5", u"COM4"}, {u"COM3"}},
      {"gone and its port taken", {com3, com5}, {com5OnOld3}, {u"COM3"}, {u"COM5"}, {}, {}},
      {"none running", {}, {com3}, {}, {}, {u"COM3"}, {}},
      {"none wanted", {com3}, {}, {u"COM3"}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const TRegisterChanges changes = CompareRegisters(c.Running, c.Wanted);
    EXPECT_EQ(Coms(changes.Gone), c.Gone) << c.Name;
    EXPECT_EQ(Coms(changes.Changed), c.Changed) << c.Name;
    EXPECT_EQ(Coms(changes.Added), c.Added) << c.Name;
    EXPECT_EQ(Coms(changes.Kept), c.Kept) << c.Name;
    // Kept registers don't count against None(), so it must hold for "reordered" too, where only
    // the order differs.
    EXPECT_EQ(changes.None(), c.Gone.empty() && c.Changed.empty() && c.Added.empty()) << c.Name;
  }
  // A changed register carries both records: the old port's rules go, the new one's come.
  const TRegisterChanges moved = CompareRegisters({com4}, {com4Port});
  // Stops the test here on a wrong size, since indexing an empty vector below would be undefined
  // behaviour.
  ASSERT_EQ(moved.Changed.size(), 1u);
  EXPECT_EQ(moved.Changed[0].Old.TCPPort, 7002);
  EXPECT_EQ(moved.Changed[0].New.TCPPort, 7010);
}
