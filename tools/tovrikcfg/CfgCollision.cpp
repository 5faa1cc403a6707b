#include "CfgCollision.h"

namespace {

String Owner(const TPPPDevice& D, const String& Detail) {
  return u"COM" + IntToString(D.ComNumber) + (Detail.empty() ? String() : u" (" + Detail + u")");
}

// The register whose IP or IPKKT is Address, as "COM4 (IPKKT=...)".
String AddressOwner(const String& Address, const std::vector<TPPPDevice>& Devices) {
  for (const TPPPDevice& d : Devices) {
    if (d.IP == Address) return Owner(d, u"IP=" + d.IP);
    if (d.IPKKT == Address) return Owner(d, u"IPKKT=" + d.IPKKT);
  }
  return String();
}

}  // namespace

String CollisionOwner(const String& Message, const TPPPDevice& Wanted, const std::vector<TPPPDevice>& Devices) {
  if (Message == u"Устройство с таким номером COM порта уже добавлено") {
    for (const TPPPDevice& d : Devices)
      if (d.ComNumber == Wanted.ComNumber) return Owner(d, String());
  } else if (Message == u"Устройство с таким номером TCP порта уже добавлено") {
    for (const TPPPDevice& d : Devices)
      if (d.TCPPort == Wanted.TCPPort) return Owner(d, u"TCPPort=" + IntToString(d.TCPPort));
  } else if (Message == u"TCP порт уже занят портом SOCKS другого устройства") {
    for (const TPPPDevice& d : Devices)
      if (d.SocksPort == Wanted.TCPPort) return Owner(d, u"SocksPort=" + IntToString(d.SocksPort));
  } else if (Message == u"Устройство с таким адресом IP уже добавлено") {
    return AddressOwner(Wanted.IP, Devices);
  } else if (Message == u"Устройство с таким адресом IP KKT уже добавлено") {
    return AddressOwner(Wanted.IPKKT, Devices);
  }
  return String();
}
