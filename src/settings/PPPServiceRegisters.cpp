// Registration of registers by a configuring program, and where the installed
// service keeps its settings file.
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/path_split.h"
#include "settings/PPPServiceSettings.h"
#include "settings/RegisterKeys.h"
#include "settings/ServiceManager.h"

void TPPPServiceSettings::AddSafe(int32_t AComNumber, int32_t ATCPPort, int32_t ATCPPortKKT, int32_t ASocksPort,
                                  const String& AIP, const String& AIPKKT, const String& ADNS) {
  if (ComNumberExists(AComNumber)) throw Exception(u"Устройство с таким номером COM порта уже добавлено");
  if (TCPPortExists(ATCPPort)) throw Exception(u"Устройство с таким номером TCP порта уже добавлено");
  // The service's own read lets such a file pass; a new register must not make
  // one, as the forwarding port and the SOCKS port would be one listening port.
  if (SocksPortExists(ATCPPort)) throw Exception(u"TCP порт уже занят портом SOCKS другого устройства");
  if (ATCPPort == ASocksPort) throw Exception(u"Порты TCP и SOCKS не должны совпадать");
  if (IPKKTExists(AIP) || IPExists(AIP)) throw Exception(u"Устройство с таким адресом IP уже добавлено");
  if (IPKKTExists(AIPKKT) || IPExists(AIPKKT)) throw Exception(u"Устройство с таким адресом IP KKT уже добавлено");
  if (AIP == AIPKKT) throw Exception(u"Адреса IP и KKT IP не должны совпадать");
  TPPPDevice device;
  device.ComNumber = AComNumber;
  device.TCPPort = ATCPPort;
  device.TCPPortKKT = ATCPPortKKT;
  device.SocksPort = ASocksPort;
  device.IP = AIP;
  device.IPKKT = AIPKKT;
  device.DNS = ADNS;
  FDevices.push_back(std::move(device));
}

int32_t TPPPServiceSettings::FreeTCPPort(int32_t AStartTCPPortNumber) const {
  // A register's TCPPortKKT is a port on the register's side and does not count.
  int32_t port = AStartTCPPortNumber;
  while (port <= register_limit::HighestTCPPort &&
         (TCPPortExists(port) || SocksPortExists(port) || port == register_default::SocksPort))
    ++port;
  return port;
}

void TPPPServiceSettings::AddAuto(int32_t AComNumber, int32_t AStartTCPPortNumber, int32_t ATCPPortKKT) {
  const int32_t highest = register_limit::HighestTCPPort;
  const int32_t port = FreeTCPPort(AStartTCPPortNumber);
  const bool noFreePort = AStartTCPPortNumber <= highest && port > highest;

  String ip, ipkkt;
  for (int32_t i = register_limit::LowestHost; i + 1 <= register_limit::HighestHost; ++i) {
    const String a = register_limit::AddressPrefix + IntToString(i);
    const String b = register_limit::AddressPrefix + IntToString(i + 1);
    if (IPExists(a) || IPKKTExists(a) || IPExists(b) || IPKKTExists(b)) continue;
    ip = a;
    ipkkt = b;
    break;
  }

  AddSafe(AComNumber, port, ATCPPortKKT, register_default::SocksPort, ip, ipkkt, register_default::DNS);
  if (noFreePort) {
    // Every refusal of AddSafe keeps its precedence; only a register that it
    // would have accepted is refused here, and taken out again.
    FDevices.pop_back();
    throw Exception(u"Нет свободного TCP порта");
  }
}

void TPPPServiceSettings::Remove(int32_t AComNumber) {
  for (auto it = FDevices.begin(); it != FDevices.end(); ++it) {
    if (it->ComNumber == AComNumber) {
      FDevices.erase(it);
      return;
    }
  }
  throw Exception(u"Устройство с таким номером COM порта не найдено");
}

String TPPPServiceSettings::GetPPPServiceConfigFileName() const {
  return GetPPPServiceConfigFileName(SystemServiceControlManager());
}

String TPPPServiceSettings::GetPPPServiceConfigFileName(const TServiceControlManager& AManager) const {
  const String path = GetServiceBinaryPath(service_identity::kServiceName, AManager);
  if (path.empty()) return String();
  // The recorded text is a Windows command line: the folder ends at the last
  // "\" or ":", even when arguments follow the executable.
  String folder = platform::FolderWithSeparator(path, platform::PathSeparators::BackslashOrColon);
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder + service_identity::kSettingsFileName;
}
