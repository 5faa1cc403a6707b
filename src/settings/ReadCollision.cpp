/*
 * Decides whether a register clashes with those in the holders' index or with itself, reporting
 * the first clash in a fixed order and the holder where another register is involved.
 */
#include "settings/ReadCollision.h"

bool FindReadCollision(const TPPPDevice& ADevice, const TRegisterHolders& AHolders, TReadCollision& AFound) {
  const struct {
    TSkipReason Reason;
    uint32_t Holder;
  } tests[] = {
      {TSkipReason::ComNumberUsed, AHolders.ComNumber(ADevice.ComNumber)},
      {TSkipReason::TCPPortUsed, AHolders.TCPPort(ADevice.TCPPort)},
      {TSkipReason::IPUsedAsIP, AHolders.IP(ADevice.IP)},
      {TSkipReason::IPKKTUsedAsIPKKT, AHolders.IPKKT(ADevice.IPKKT)},
      {TSkipReason::IPKKTUsedAsIP, AHolders.IP(ADevice.IPKKT)},
      {TSkipReason::IPUsedAsIPKKT, AHolders.IPKKT(ADevice.IP)},
  };
  for (const auto& test : tests) {
    if (test.Holder == TRegisterHolders::kNone) continue;
    AFound = {test.Reason, test.Holder};
    return true;
  }
  // Reached only when no other register clashes; two empty addresses are equal too, so they count
  // as a collision without a holder.
  if (ADevice.IP != ADevice.IPKKT) return false;
  AFound = {TSkipReason::IPEqualsIPKKT, TRegisterHolders::kNone};
  return true;
}
