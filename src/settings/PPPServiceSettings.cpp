#include "settings/PPPServiceSettings.h"

#include <string_view>
#include <unordered_map>

#include "platform/file_io.h"
#include "settings/CaseFold.h"
#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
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

// Passes the verdicts on and adds, after each, the warnings of a program that
// checks the file: values taken as their defaults and repeated sections. Only
// a read with an observer pays for it.
class TWarningObserver : public TSettingsReadObserver {
 public:
  TWarningObserver(const TIniFile& Ini, TSettingsReadObserver* Next) : FIni(Ini), FNext(Next) {}

  void SectionAccepted(const String& Section, const TPPPDevice& Device) override {
    FNext->SectionAccepted(Section, Device);
    Warn(Section, true);
  }
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override {
    FNext->SectionSkipped(Section, Skip);
    // A section refused by its name or a missing key was not read as a register.
    Warn(Section, Skip.Reason != TSkipReason::NotRegisterSection && Skip.Reason != TSkipReason::MissingKey);
  }

 private:
  void Warn(const String& Section, bool ReadAsRegister) {
    const TIniSection* section = FIni.FindSection(Section);
    if (section == nullptr) return;
    if (section->Occurrences() > 1) FNext->SectionRepeated(Section, section->Occurrences());
    if (ReadAsRegister) {
      for (int i = 0; i < 6; ++i) Check(Section, *section, TPPPDevice::RegisterKeys[i], i < 3);
    } else if (SameTextFolded(Section, kSettings)) {
      Check(Section, *section, u"Log", true);
      Check(Section, *section, u"LogFile", false);
      Check(Section, *section, u"AddFirewallRule", true);
    }
  }
  void Check(const String& Section, const TIniSection& S, const char16_t* Key, bool Integer) {
    const TIniEntry* entry = S.Find(Key);
    if (entry == nullptr) return;
    int32_t value = 0;
    if (!entry->HasValue || (Integer && !TryStrToInt32(entry->Value, value)))
      FNext->ValueDefaulted(Section, String(entry->Key), String(entry->Value), entry->HasValue);
  }

  const TIniFile& FIni;
  TSettingsReadObserver* FNext;
};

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
  TWarningObserver warnings(ini, AObserver);
  if (AObserver != nullptr) AObserver = &warnings;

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
