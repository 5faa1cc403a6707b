/*
 * Answers which register first holds a value, by hashing it, taking candidate positions from an
 * index and comparing each with the field in the list itself. The indexes store positions only, so
 * the list may reallocate, but it must outlive this object and keep added registers in place and
 * unchanged. AddNext reads the element at FCount, so a register is pushed onto the list first and
 * added here afterwards. FindReadCollision runs before that push; a register already added would
 * collide with itself.
 */
#include "settings/RegisterHolders.h"

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& ADevices, size_t AExpected)
    : FDevices(ADevices), FComNumbers(AExpected), FTCPPorts(AExpected), FIPs(AExpected), FIPKKTs(AExpected) {}

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& ADevices)
    : TRegisterHolders(ADevices, ADevices.size()) {
  while (FCount < ADevices.size()) AddNext();
}

void TRegisterHolders::AddNext() {
  // One test serves four tables: they are sized alike and take one entry per register, so they
  // fill together. FCount still leaves out the new register, so after 8 registers the loop enters
  // 0 to 7 again and the last line adds position 8 once.
  if (FComNumbers.Full()) {
    for (TPositionIndex* index : {&FComNumbers, &FTCPPorts, &FIPs, &FIPKKTs}) index->Reset(2 * FCount);
    FSocksPortsBuilt = false;
    for (uint32_t i = 0; i < FCount; ++i) Index(i);
  }
  Index(FCount++);
}

// Open addressing finds the earliest entry of a value first, so a value held
// twice may stand twice; only SOCKS ports, which many registers share, are
// indexed once, to keep their probes short.
void TRegisterHolders::Index(uint32_t APosition) {
  const TPPPDevice& device = FDevices[APosition];
  FComNumbers.Add(TPositionIndex::HashOf(device.ComNumber), APosition);
  FTCPPorts.Add(TPositionIndex::HashOf(device.TCPPort), APosition);
  if (FSocksPortsBuilt && FSocksPorts.Full())
    FSocksPortsBuilt = false;  // built anew, larger, at the next lookup
  else if (FSocksPortsBuilt)
    IndexSocksPort(APosition);
  FIPs.Add(TPositionIndex::HashOf(device.IP), APosition);
  FIPKKTs.Add(TPositionIndex::HashOf(device.IPKKT), APosition);
}

uint32_t TRegisterHolders::ComNumber(int32_t AValue) const { return Find(FComNumbers, &TPPPDevice::ComNumber, AValue); }
uint32_t TRegisterHolders::TCPPort(int32_t AValue) const { return Find(FTCPPorts, &TPPPDevice::TCPPort, AValue); }
uint32_t TRegisterHolders::SocksPort(int32_t AValue) const {
  if (!FSocksPortsBuilt) {
    // The first lookup writes the mutable table although the method is const, so it counts as a
    // write where threads share the object.
    FSocksPorts.Reset(FCount);
    for (uint32_t i = 0; i < FCount; ++i) IndexSocksPort(i);
    FSocksPortsBuilt = true;
  }
  return Find(FSocksPorts, &TPPPDevice::SocksPort, AValue);
}

// Called in ascending position, so if registers 0 and 3 both use 1080 only 0 is entered, which is
// the one a lookup must give.
void TRegisterHolders::IndexSocksPort(uint32_t APosition) const {
  const int32_t value = FDevices[APosition].SocksPort;
  if (Find(FSocksPorts, &TPPPDevice::SocksPort, value) == kNone)
    FSocksPorts.Add(TPositionIndex::HashOf(value), APosition);
}
uint32_t TRegisterHolders::IP(const String& AValue) const { return Find(FIPs, &TPPPDevice::IP, AValue); }
uint32_t TRegisterHolders::IPKKT(const String& AValue) const { return Find(FIPKKTs, &TPPPDevice::IPKKT, AValue); }

uint32_t TRegisterHolders::Find(const TPositionIndex& AIndex, int32_t TPPPDevice::*AField, int32_t AValue) const {
  // Different values can share a hash, so the field itself decides.
  return AIndex.Find(TPositionIndex::HashOf(AValue),
                     [&](uint32_t APosition) { return FDevices[APosition].*AField == AValue; });
}

uint32_t TRegisterHolders::Find(const TPositionIndex& AIndex, String TPPPDevice::*AField, const String& AValue) const {
  return AIndex.Find(TPositionIndex::HashOf(AValue),
                     [&](uint32_t APosition) { return FDevices[APosition].*AField == AValue; });
}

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
  // All six lookups are done by now; the order of the rows alone picks the reason. A COM number
  // held by register 2 and a TCP port held by register 0 give ComNumberUsed with holder 2.
  for (const auto& test : tests) {
    if (test.Holder == TRegisterHolders::kNone) continue;
    AFound = {test.Reason, test.Holder};
    return true;
  }
  // Two empty addresses are equal as well, so a register with neither is refused here. No other
  // register is involved, hence kNone.
  if (ADevice.IP != ADevice.IPKKT) return false;
  AFound = {TSkipReason::IPEqualsIPKKT, TRegisterHolders::kNone};
  return true;
}
