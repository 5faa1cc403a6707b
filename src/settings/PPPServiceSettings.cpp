#include "settings/PPPServiceSettings.h"

#include <string_view>
#include <unordered_map>

#include "platform/file_io.h"
#include "settings/IniFile.h"
#include "settings/SettingsReadObserver.h"

namespace {

const String kSettings = u"settings";

// Why ReadFromSection refused a section: not a register name, or the first
// register key that is missing.
TSectionSkip RefusalOf(const TIniFile& ini, const String& section) {
  TSectionSkip skip;
  int32_t comNumber = 0;
  const TIniSection* found = ini.FindSection(section);
  if (!TPPPDevice::ParseSectionName(section, comNumber) || found == nullptr) return skip;
  for (const char16_t* key : TPPPDevice::RegisterKeys) {
    if (found->Find(key) == nullptr) {
      skip.Reason = TSkipReason::MissingKey;
      skip.Key = key;
      break;
    }
  }
  return skip;
}

}  // namespace

TPPPServiceSettings::TPPPServiceSettings() = default;
TPPPServiceSettings::~TPPPServiceSettings() = default;

void TPPPServiceSettings::ReadFromFile(const String& AFileName) { ReadFromFile(AFileName, nullptr); }

void TPPPServiceSettings::ReadFromFile(const String& AFileName, TSettingsReadObserver* AObserver) {
  FDevices.clear();
  TIniFile ini;
  {
    std::string bytes;
    if (platform::ReadWholeFile(AFileName, bytes)) ini.LoadFromBytes(bytes);
  }
  FLog = ini.ReadBool(kSettings, u"Log", false);
  FLogFile = ini.ReadString(kSettings, u"LogFile", u"tovrikservice.log");
  FAddFirewallRule = ini.ReadBool(kSettings, u"AddFirewallRule", true);

  // The collision tests below are those of ComNumberExists, TCPPortExists,
  // IPExists and IPKKTExists, answered from an index of the registers accepted
  // so far, so that a large file does not cost the square of its length. The
  // list is reserved once, so the texts the index points at never move.
  const std::vector<TIniSection>& sections = ini.Sections();
  FDevices.reserve(sections.size());
  std::unordered_map<int32_t, size_t> comNumbers, tcpPorts;
  std::unordered_map<std::u16string_view, size_t> ips, ipkkts;
  std::vector<String> owners;  // section of each accepted register, for the observer only

  TPPPDevice device;
  for (const TIniSection& section : sections) {
    const String name(section.Name());
    if (!device.ReadFromSection(ini, name)) {
      if (AObserver != nullptr) AObserver->SectionSkipped(name, RefusalOf(ini, name));
      continue;
    }
    auto clash = [&](TSkipReason reason, size_t owner) {
      if (AObserver == nullptr) return;
      TSectionSkip skip;
      skip.Reason = reason;
      skip.OtherSection = owners[owner];
      AObserver->SectionSkipped(name, skip);
    };
    if (auto it = comNumbers.find(device.ComNumber); it != comNumbers.end()) {
      clash(TSkipReason::ComNumberUsed, it->second);
      continue;
    }
    if (auto it = tcpPorts.find(device.TCPPort); it != tcpPorts.end()) {
      clash(TSkipReason::TCPPortUsed, it->second);
      continue;
    }
    const std::u16string_view ip(device.IP), ipkkt(device.IPKKT);
    if (auto it = ips.find(ip); it != ips.end()) {
      clash(TSkipReason::IPUsedAsIP, it->second);
      continue;
    }
    if (auto it = ipkkts.find(ipkkt); it != ipkkts.end()) {
      clash(TSkipReason::IPKKTUsedAsIPKKT, it->second);
      continue;
    }
    if (auto it = ips.find(ipkkt); it != ips.end()) {
      clash(TSkipReason::IPKKTUsedAsIP, it->second);
      continue;
    }
    if (auto it = ipkkts.find(ip); it != ipkkts.end()) {
      clash(TSkipReason::IPUsedAsIPKKT, it->second);
      continue;
    }
    if (device.IP == device.IPKKT) {
      if (AObserver != nullptr) {
        TSectionSkip skip;
        skip.Reason = TSkipReason::IPEqualsIPKKT;
        AObserver->SectionSkipped(name, skip);
      }
      continue;
    }
    const size_t index = FDevices.size();
    FDevices.push_back(device);
    const TPPPDevice& added = FDevices.back();
    comNumbers.emplace(added.ComNumber, index);
    tcpPorts.emplace(added.TCPPort, index);
    ips.emplace(added.IP, index);
    ipkkts.emplace(added.IPKKT, index);
    if (AObserver != nullptr) {
      owners.push_back(name);
      AObserver->SectionAccepted(name, added);
    }
  }
}

void TPPPServiceSettings::SaveToFile(const String& AFileName) const {
  TIniFile ini;
  {
    // Of the old file only its encoding matters; an unreadable one stops the save.
    std::string old;
    if (platform::ReadWholeFile(AFileName, old)) ini.SetEncoding(DetectEncoding(old));
  }
  ini.WriteBool(kSettings, u"Log", FLog);
  ini.WriteString(kSettings, u"LogFile", FLogFile);
  ini.WriteBool(kSettings, u"AddFirewallRule", FAddFirewallRule);
  for (const TPPPDevice& device : FDevices) device.SaveToSection(ini, u"COM" + IntToString(device.ComNumber));
  platform::ReplaceWholeFile(AFileName, ini.SaveToBytes());
}

int32_t TPPPServiceSettings::GetTCPPortByComNumber(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return device.TCPPort;
  return -1;
}

bool TPPPServiceSettings::ComNumberExists(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return true;
  return false;
}

bool TPPPServiceSettings::TCPPortExists(int32_t ATCPPort) const {
  for (const TPPPDevice& device : FDevices)
    if (device.TCPPort == ATCPPort) return true;
  return false;
}

bool TPPPServiceSettings::IPExists(const String& AIP) const {
  for (const TPPPDevice& device : FDevices)
    if (device.IP == AIP) return true;
  return false;
}

bool TPPPServiceSettings::IPKKTExists(const String& AIPKKT) const {
  for (const TPPPDevice& device : FDevices)
    if (device.IPKKT == AIPKKT) return true;
  return false;
}
