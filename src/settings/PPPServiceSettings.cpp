#include "settings/PPPServiceSettings.h"

#include <string>

#include "platform/file_io.h"
#include "settings/IniFile.h"

namespace {

const String kSettings = settings_key::kSection;

}  // namespace

TPPPServiceSettings::TPPPServiceSettings() {
  // A new object names no log file and adds no rules, as it always has; the
  // other values are the keys' defaults.
  FValues.LogFile.clear();
  FValues.AddFirewallRule = false;
}

void TPPPServiceSettings::SaveToFile(const String& AFileName) const {
  TIniFile ini;
  {
    // Of the old file only its encoding matters; an unreadable one stops the save.
    std::string old;
    if (platform::ReadWholeFile(AFileName, old)) ini.SetEncoding(DetectEncoding(old));
  }
  for (const TServiceKey& key : kServiceKeys) ini.WriteString(kSettings, key.Name, ServiceValueText(FValues, key));
  for (const TPPPDevice& device : FDevices) device.SaveToSection(ini, u"COM" + IntToString(device.ComNumber));
  platform::ReplaceWholeFile(AFileName, ini.SaveToBytes());
}

int32_t TPPPServiceSettings::GetTCPPortByComNumber(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return device.TCPPort;
  return -1;
}
