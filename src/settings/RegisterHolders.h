#pragma once
// Which register of a list holds a COM number, a TCP port, a SOCKS port or an
// address: the lookups behind every collision check, of the read as of a
// registration. Indexed, so that a large file does not cost the square of its
// length; each lookup gives the first register in list order that holds it.
// Then the read's collision tests, in their order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "settings/IniSyntax.h"
#include "settings/PPPDevice.h"

class TRegisterHolders {
 public:
  static constexpr uint32_t kNone = TPositionIndex::kNone;

  // Devices: the list the positions refer to; it may grow. A register counts
  // once it is added; Expected sizes the tables.
  TRegisterHolders(const std::vector<TPPPDevice>& ADevices, size_t AExpected);
  // Every register of Devices.
  explicit TRegisterHolders(const std::vector<TPPPDevice>& ADevices);

  // The register at the next position: registers are added in list order.
  void AddNext();

  uint32_t ComNumber(int32_t AValue) const;
  uint32_t TCPPort(int32_t AValue) const;
  uint32_t SocksPort(int32_t AValue) const;
  uint32_t IP(const String& AValue) const;
  uint32_t IPKKT(const String& AValue) const;

 private:
  uint32_t Find(const TPositionIndex& AIndex, int32_t TPPPDevice::*AField, int32_t AValue) const;
  uint32_t Find(const TPositionIndex& AIndex, String TPPPDevice::*AField, const String& AValue) const;
  void Index(uint32_t APosition);
  void IndexSocksPort(uint32_t APosition) const;

  const std::vector<TPPPDevice>& FDevices;
  uint32_t FCount = 0;  // registers added: the positions before it
  TPositionIndex FComNumbers, FTCPPorts, FIPs, FIPKKTs;
  // Built at the first lookup: the service's read never asks for SOCKS ports.
  mutable TPositionIndex FSocksPorts;
  mutable bool FSocksPortsBuilt = false;
};

// A register that shares a COM number, a TCP port or an address with one
// accepted before it is skipped, and the earlier one wins.
struct TReadCollision {
  TSkipReason Reason = TSkipReason::NotRegisterSection;
  uint32_t Holder = TRegisterHolders::kNone;  // position of the register holding the value, if any
};

// True when Device collides with the registers of Holders; Found says with what.
bool FindReadCollision(const TPPPDevice& ADevice, const TRegisterHolders& AHolders, TReadCollision& AFound);
