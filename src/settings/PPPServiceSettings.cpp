#include "settings/PPPServiceSettings.h"

#include <string>

#include "platform/file_io.h"
#include "settings/IniFile.h"

namespace {

const String kSettings = settings_key::Section;

}  // namespace

TPPPServiceSettings::TPPPServiceSettings() = default;

void TPPPServiceSettings::SaveToFile(const String& AFileName) const {
  TIniFile ini;
  {
    // Of the old file only its encoding matters; an unreadable one stops the save.
    std::string old;
    if (platform::ReadWholeFile(AFileName, old)) ini.SetEncoding(DetectEncoding(old));
  }
  ini.WriteBool(kSettings, settings_key::Log, FLog);
  ini.WriteString(kSettings, settings_key::LogFile, FLogFile);
  ini.WriteBool(kSettings, settings_key::AddFirewallRule, FAddFirewallRule);
  ini.WriteInteger(kSettings, settings_key::LogMaxSizeMB, FLogMaxSizeMB);
  ini.WriteInteger(kSettings, settings_key::LogMaxFiles, FLogMaxFiles);
  for (const TPPPDevice& device : FDevices) device.SaveToSection(ini, u"COM" + IntToString(device.ComNumber));
  platform::ReplaceWholeFile(AFileName, ini.SaveToBytes());
}

int32_t TPPPServiceSettings::GetTCPPortByComNumber(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return device.TCPPort;
  return -1;
}
