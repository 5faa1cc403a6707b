// Registration of registers by a configuring program, and where the installed
// service keeps its settings file.
#include "platform/exception.h"
#include "platform/path_split.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ServiceManager.h"

namespace {

const int32_t kHighestTCPPort = 65535;
const int32_t kSocksPort = 1080;
const char16_t kDNS[] = u"8.8.8.8";
const char16_t kAddressPrefix[] = u"192.168.1.";
const int32_t kHighestHost = 255;

}  // namespace

void TPPPServiceSettings::AddSafe(int32_t AComNumber, int32_t ATCPPort, int32_t ATCPPortKKT, int32_t ASocksPort,
                                  const String& AIP, const String& AIPKKT, const String& ADNS) {
  if (ComNumberExists(AComNumber)) throw Exception(u"Устройство с таким номером COM порта уже добавлено");
  if (TCPPortExists(ATCPPort)) throw Exception(u"Устройство с таким номером TCP порта уже добавлено");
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

void TPPPServiceSettings::AddAuto(int32_t AComNumber, int32_t AStartTCPPortNumber, int32_t ATCPPortKKT) {
  // Only the forwarding ports of the registers count; a start above the
  // highest port is used unchanged.
  int32_t port = AStartTCPPortNumber;
  while (port <= kHighestTCPPort && TCPPortExists(port)) ++port;
  const bool noFreePort = AStartTCPPortNumber <= kHighestTCPPort && port > kHighestTCPPort;

  String ip, ipkkt;
  for (int32_t i = 1; i + 1 <= kHighestHost; ++i) {
    const String a = kAddressPrefix + IntToString(i);
    const String b = kAddressPrefix + IntToString(i + 1);
    if (IPExists(a) || IPKKTExists(a) || IPExists(b) || IPKKTExists(b)) continue;
    ip = a;
    ipkkt = b;
    break;
  }

  AddSafe(AComNumber, port, ATCPPortKKT, kSocksPort, ip, ipkkt, kDNS);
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
  const String path = GetServiceBinaryPath(u"tovrikservice", AManager);
  if (path.empty()) return String();
  // The recorded text is a Windows command line: the folder ends at the last
  // "\" or ":", even when arguments follow the executable.
  String folder = platform::FolderWithSeparator(path, platform::PathSeparators::BackslashOrColon);
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder + u"tovriksvc.ini";
}
