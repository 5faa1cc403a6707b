#pragma once
// What tovrikcfg shows: the settings as rows or JSON, and the verdict of the
// service's own read on every section of the file.
#include <vector>

#include "platform/text.h"
#include "settings/PPPServiceSettings.h"
#include "settings/SettingsReadObserver.h"

class TJsonWriter;

// "COM3 TCPPort=7777 ..." — one register on one line.
String DeviceRow(const TPPPDevice& Device);
// One register as a JSON object: its number, ports and addresses.
void WriteDeviceJson(TJsonWriter& AJson, const TPPPDevice& ADevice);
String ListText(const String& FileName, const TPPPServiceSettings& Settings);
// One JSON object in standard escaping, ending with a line break.
String ListJson(const TPPPServiceSettings& Settings);
// The refusal of remove for a COM number no section of the file has, naming
// the registers the file does have.
String RegisterNotFound(int32_t ComNumber, const std::vector<TPPPDevice>& Devices);

// Why the read skipped a section, in words; for a name that misses being a
// register section, also what is wrong with it.
String SkipText(const String& Section, const TSectionSkip& Skip);

// The service-wide sections: "settings" in any letter case.
bool IsSettingsSection(const String& Section);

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

  void SectionAccepted(const String& Section, const TPPPDevice& Device) override;
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override;
  void ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) override;
  void SectionRepeated(const String& Section, size_t Occurrences) override;

  const std::vector<TVerdict>& Verdicts() const { return FVerdicts; }

 private:
  std::vector<TVerdict> FVerdicts;
};
