// Registration of registers by a configuring program, and where the installed
// service keeps its settings file.
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/service_paths.h"
#include "settings/PPPServiceSettings.h"
#include "settings/RegisterHolders.h"
#include "settings/PPPDevice.h"
#include "settings/RegisterRefusal.h"
#include "settings/ServiceManager.h"

namespace {

// The refusals of AddSafe in their order; the first that holds is raised.
void CheckNewRegister(const TPPPDevice& ANew, const std::vector<TPPPDevice>& ADevices) {
  const TRegisterHolders holders(ADevices);
  auto refuse = [&](uint32_t AHolder, const char16_t* AMessage, const char16_t* AKey) {
    if (AHolder != TRegisterHolders::kNone) throw ERegisterRefusal(AMessage, ADevices[AHolder], AKey);
  };
  refuse(holders.ComNumber(ANew.ComNumber), u"Устройство с таким номером COM порта уже добавлено", nullptr);
  refuse(holders.TCPPort(ANew.TCPPort), u"Устройство с таким номером TCP порта уже добавлено",
         register_key::kTcpPort.Name);
  // The service's own read lets such a file pass; a new register must not make
  // one, as the forwarding port and the SOCKS port would be one listening port.
  refuse(holders.SocksPort(ANew.TCPPort), u"TCP порт уже занят портом SOCKS другого устройства",
         register_key::kSocksPort.Name);
  if (ANew.TCPPort == ANew.SocksPort) throw ERegisterRefusal(u"Порты TCP и SOCKS не должны совпадать");
  refuse(holders.IPKKT(ANew.IP), u"Устройство с таким адресом IP уже добавлено", register_key::kIpkkt.Name);
  refuse(holders.IP(ANew.IP), u"Устройство с таким адресом IP уже добавлено", register_key::kIp.Name);
  refuse(holders.IPKKT(ANew.IPKKT), u"Устройство с таким адресом IP KKT уже добавлено", register_key::kIpkkt.Name);
  refuse(holders.IP(ANew.IPKKT), u"Устройство с таким адресом IP KKT уже добавлено", register_key::kIp.Name);
  if (ANew.IP == ANew.IPKKT) throw ERegisterRefusal(u"Адреса IP и KKT IP не должны совпадать");
}

// The first port from Start that no register forwards or uses as SOCKS port,
// nor the new register's SOCKS port; past the highest when all are taken.
int32_t FreePort(int32_t AStart, const TRegisterHolders& AHolders) {
  // A register's TCPPortKKT is a port on the register's side and does not count.
  int32_t port = AStart;
  while (port <= register_limit::kHighestTcpPort &&
         (AHolders.TCPPort(port) != TRegisterHolders::kNone || AHolders.SocksPort(port) != TRegisterHolders::kNone ||
          port == register_key::kSocksPort.IntegerDefault))
    ++port;
  return port;
}

}  // namespace

void TPPPServiceSettings::AddSafe(int32_t AComNumber, int32_t ATCPPort, int32_t ATCPPortKKT, int32_t ASocksPort,
                                  const String& AIP, const String& AIPKKT, const String& ADNS) {
  TPPPDevice device;
  device.ComNumber = AComNumber;
  device.TCPPort = ATCPPort;
  device.TCPPortKKT = ATCPPortKKT;
  device.SocksPort = ASocksPort;
  device.IP = AIP;
  device.IPKKT = AIPKKT;
  device.DNS = ADNS;
  CheckNewRegister(device, FDevices);
  FDevices.push_back(std::move(device));
}

int32_t TPPPServiceSettings::FreeTCPPort(int32_t AStartTCPPortNumber) const {
  return FreePort(AStartTCPPortNumber, TRegisterHolders(FDevices));
}

void TPPPServiceSettings::AddAuto(int32_t AComNumber, int32_t AStartTCPPortNumber, int32_t ATCPPortKKT) {
  const TRegisterHolders holders(FDevices);
  const int32_t highest = register_limit::kHighestTcpPort;
  const int32_t port = FreePort(AStartTCPPortNumber, holders);
  const bool noFreePort = AStartTCPPortNumber <= highest && port > highest;

  auto used = [&](const String& AAddress) {
    return holders.IP(AAddress) != TRegisterHolders::kNone || holders.IPKKT(AAddress) != TRegisterHolders::kNone;
  };
  String ip, ipkkt;
  for (int32_t i = register_limit::kLowestHost; i + 1 <= register_limit::kHighestHost; ++i) {
    const String a = register_limit::kAddressPrefix + IntToString(i);
    const String b = register_limit::kAddressPrefix + IntToString(i + 1);
    if (used(a) || used(b)) continue;
    ip = a;
    ipkkt = b;
    break;
  }

  AddSafe(AComNumber, port, ATCPPortKKT, register_key::kSocksPort.IntegerDefault, ip, ipkkt,
          register_key::kDns.TextDefault);
  if (noFreePort) {
    // Every refusal of AddSafe keeps its precedence; only a register that it
    // would have accepted is refused here, and taken out again.
    FDevices.pop_back();
    throw ERegisterRefusal(u"Нет свободного TCP порта");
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
  // The file the service reads: the recorded text is a Windows command line,
  // whose folder ends at the last "\" or ":", even when arguments follow.
  return platform::FileBesideExecutable(path, service_identity::kSettingsFileName);
}
