#pragma once
// What tovrikcfg shows: the settings as rows or JSON, and the verdict of the
// service's own read on every section of the file.
#include <vector>

#include "platform/text.h"
#include "settings/PPPServiceSettings.h"
#include "settings/SettingsReadObserver.h"

class TJsonWriter;

// "COM3 TCPPort=7777 ..." — one register on one line.
String DeviceRow(const TPPPDevice& ADevice);
// One register as a JSON object: its number, ports and addresses.
void WriteDeviceJson(TJsonWriter& AJson, const TPPPDevice& ADevice);
String ListText(const String& AFileName, const TPPPServiceSettings& ASettings);
// One JSON object in standard escaping, ending with a line break.
String ListJson(const TPPPServiceSettings& ASettings);
// The refusal of remove for a COM number no section of the file has, naming
// the registers the file does have.
String RegisterNotFound(int32_t AComNumber, const std::vector<TPPPDevice>& ADevices);

// Why the read skipped a section, in words; for a name that misses being a
// register section, also what is wrong with it.
String SkipText(const String& ASection, const TSectionSkip& ASkip);

// The service-wide sections: "settings" in any letter case.
bool IsSettingsSection(const String& ASection);

// Records, as the read tells it, what became of each section of the file.
class TReadRecord : public TSettingsReadObserver {
 public:
  struct TVerdict {
    String Section;
    bool Accepted = false;
    TSectionSkip Skip;
    TPPPDevice Device;
    std::vector<String> Warnings;
  };

  void SectionAccepted(const String& ASection, const TPPPDevice& ADevice) override;
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override;
  void ValueDefaulted(const String& ASection, const String& AKey, const String& AText, bool AHasValue) override;
  void SectionRepeated(const String& ASection, size_t AOccurrences) override;

  const std::vector<TVerdict>& Verdicts() const { return FVerdicts; }

 private:
  std::vector<TVerdict> FVerdicts;
};
