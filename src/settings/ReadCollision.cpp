#include "settings/ReadCollision.h"

bool FindReadCollision(const TPPPDevice& Device, const TRegisterHolders& Holders, TReadCollision& Found) {
  const struct {
    TSkipReason Reason;
    uint32_t Holder;
  } tests[] = {
      {TSkipReason::ComNumberUsed, Holders.ComNumber(Device.ComNumber)},
      {TSkipReason::TCPPortUsed, Holders.TCPPort(Device.TCPPort)},
      {TSkipReason::IPUsedAsIP, Holders.IP(Device.IP)},
      {TSkipReason::IPKKTUsedAsIPKKT, Holders.IPKKT(Device.IPKKT)},
      {TSkipReason::IPKKTUsedAsIP, Holders.IP(Device.IPKKT)},
      {TSkipReason::IPUsedAsIPKKT, Holders.IPKKT(Device.IP)},
  };
  for (const auto& test : tests) {
    if (test.Holder == TRegisterHolders::kNone) continue;
    Found = {test.Reason, test.Holder};
    return true;
  }
  if (Device.IP != Device.IPKKT) return false;
  Found = {TSkipReason::IPEqualsIPKKT, TRegisterHolders::kNone};
  return true;
}
