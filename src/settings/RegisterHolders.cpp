#include "settings/RegisterHolders.h"

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& Devices, size_t Expected)
    : FDevices(Devices), FComNumbers(Expected), FTCPPorts(Expected), FIPs(Expected), FIPKKTs(Expected) {}

TRegisterHolders::TRegisterHolders(const std::vector<TPPPDevice>& Devices) : TRegisterHolders(Devices, Devices.size()) {
  while (FCount < Devices.size()) AddNext();
}

void TRegisterHolders::AddNext() {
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
void TRegisterHolders::Index(uint32_t Position) {
  const TPPPDevice& device = FDevices[Position];
  FComNumbers.Add(TPositionIndex::HashOf(device.ComNumber), Position);
  FTCPPorts.Add(TPositionIndex::HashOf(device.TCPPort), Position);
  if (FSocksPortsBuilt && FSocksPorts.Full())
    FSocksPortsBuilt = false;  // built anew, larger, at the next lookup
  else if (FSocksPortsBuilt)
    IndexSocksPort(Position);
  FIPs.Add(TPositionIndex::HashOf(device.IP), Position);
  FIPKKTs.Add(TPositionIndex::HashOf(device.IPKKT), Position);
}

uint32_t TRegisterHolders::ComNumber(int32_t Value) const { return Find(FComNumbers, &TPPPDevice::ComNumber, Value); }
uint32_t TRegisterHolders::TCPPort(int32_t Value) const { return Find(FTCPPorts, &TPPPDevice::TCPPort, Value); }
uint32_t TRegisterHolders::SocksPort(int32_t Value) const {
  if (!FSocksPortsBuilt) {
    FSocksPorts.Reset(FCount);
    for (uint32_t i = 0; i < FCount; ++i) IndexSocksPort(i);
    FSocksPortsBuilt = true;
  }
  return Find(FSocksPorts, &TPPPDevice::SocksPort, Value);
}

void TRegisterHolders::IndexSocksPort(uint32_t Position) const {
  const int32_t value = FDevices[Position].SocksPort;
  if (Find(FSocksPorts, &TPPPDevice::SocksPort, value) == kNone)
    FSocksPorts.Add(TPositionIndex::HashOf(value), Position);
}
uint32_t TRegisterHolders::IP(const String& Value) const { return Find(FIPs, &TPPPDevice::IP, Value); }
uint32_t TRegisterHolders::IPKKT(const String& Value) const { return Find(FIPKKTs, &TPPPDevice::IPKKT, Value); }

uint32_t TRegisterHolders::Find(const TPositionIndex& Index, int32_t TPPPDevice::*Field, int32_t Value) const {
  return Index.Find(TPositionIndex::HashOf(Value), [&](uint32_t i) { return FDevices[i].*Field == Value; });
}

uint32_t TRegisterHolders::Find(const TPositionIndex& Index, String TPPPDevice::*Field, const String& Value) const {
  return Index.Find(TPositionIndex::HashOf(Value), [&](uint32_t i) { return FDevices[i].*Field == Value; });
}
