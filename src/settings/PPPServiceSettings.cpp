#include "settings/PPPServiceSettings.h"

#include <string>

#include "platform/file_io.h"
#include "settings/IniFile.h"

namespace {

const String kSettings = settings_key::kSection;

}  // namespace

TPPPServiceSettings::TPPPServiceSettings() = default;

void TPPPServiceSettings::SaveToFile(const String& AFileName) const {
  TIniFile ini;
  {
    // Of the old file only its encoding matters; an unreadable one stops the save.
    std::string old;
    if (platform::ReadWholeFile(AFileName, old)) ini.SetEncoding(DetectEncoding(old));
  }
  ini.WriteBool(kSettings, settings_key::kLog, FLog);
  ini.WriteString(kSettings, settings_key::kLogFile, FLogFile);
  ini.WriteBool(kSettings, settings_key::kAddFirewallRule, FAddFirewallRule);
  ini.WriteInteger(kSettings, settings_key::kLogMaxSizeMb, FLogMaxSizeMB);
  ini.WriteInteger(kSettings, settings_key::kLogMaxFiles, FLogMaxFiles);
  ini.WriteInteger(kSettings, settings_key::kRetryMaxSeconds, FRetryMaxSeconds);
  ini.WriteInteger(kSettings, settings_key::kErrorWindowSeconds, FErrorWindowSeconds);
  for (const TPPPDevice& device : FDevices) device.SaveToSection(ini, u"COM" + IntToString(device.ComNumber));
  platform::ReplaceWholeFile(AFileName, ini.SaveToBytes());
}

int32_t TPPPServiceSettings::GetTCPPortByComNumber(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return device.TCPPort;
  return -1;
}
