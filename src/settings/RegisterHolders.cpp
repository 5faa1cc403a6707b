#include "settings/RegisterHolders.h"

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& Devices, size_t Expected)
    : FDevices(Devices),
      FComNumbers(Expected),
      FTCPPorts(Expected),
      FSocksPorts(Expected),
      FIPs(Expected),
      FIPKKTs(Expected) {}

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& Devices) : TRegisterHolders(Devices, Devices.size()) {
  while (FCount < Devices.size()) AddNext();
}

void TRegisterHolders::AddNext() {
  if (FComNumbers.Full()) {
    for (TPositionIndex* index : {&FComNumbers, &FTCPPorts, &FSocksPorts, &FIPs, &FIPKKTs}) index->Reset(2 * FCount);
    for (uint32_t i = 0; i < FCount; ++i) Index(i);
  }
  Index(FCount++);
}

// A value held by several registers is indexed once, for the first of them:
// many registers share a SOCKS port, and a lookup names the earliest holder.
void TRegisterHolders::Index(uint32_t Position) {
  const TPPPDevice& device = FDevices[Position];
  auto add = [&](TPositionIndex& index, size_t hash, bool held) {
    if (!held) index.Add(hash, Position);
  };
  add(FComNumbers, TPositionIndex::HashOf(device.ComNumber), ComNumber(device.ComNumber) != kNone);
  add(FTCPPorts, TPositionIndex::HashOf(device.TCPPort), TCPPort(device.TCPPort) != kNone);
  add(FSocksPorts, TPositionIndex::HashOf(device.SocksPort), SocksPort(device.SocksPort) != kNone);
  add(FIPs, TPositionIndex::HashOf(device.IP), IP(device.IP) != kNone);
  add(FIPKKTs, TPositionIndex::HashOf(device.IPKKT), IPKKT(device.IPKKT) != kNone);
}

uint32_t TRegisterHolders::ComNumber(int32_t Value) const { return Find(FComNumbers, &TPPPDevice::ComNumber, Value); }
uint32_t TRegisterHolders::TCPPort(int32_t Value) const { return Find(FTCPPorts, &TPPPDevice::TCPPort, Value); }
uint32_t TRegisterHolders::SocksPort(int32_t Value) const { return Find(FSocksPorts, &TPPPDevice::SocksPort, Value); }
uint32_t TRegisterHolders::IP(const String& Value) const { return Find(FIPs, &TPPPDevice::IP, Value); }
uint32_t TRegisterHolders::IPKKT(const String& Value) const { return Find(FIPKKTs, &TPPPDevice::IPKKT, Value); }

uint32_t TRegisterHolders::Find(const TPositionIndex& Index, int32_t TPPPDevice::*Field, int32_t Value) const {
  return Index.Find(TPositionIndex::HashOf(Value), [&](uint32_t i) { return FDevices[i].*Field == Value; });
}

uint32_t TRegisterHolders::Find(const TPositionIndex& Index, String TPPPDevice::*Field, const String& Value) const {
  return Index.Find(TPositionIndex::HashOf(Value), [&](uint32_t i) { return FDevices[i].*Field == Value; });
}
