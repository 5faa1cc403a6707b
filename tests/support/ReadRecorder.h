#pragma once
// Every call a settings read makes to its observer, with all it was told, one
// line each in the order told: two reads agree when their lines do.
#include <vector>

#include "platform/text.h"
#include "settings/SettingsReadObserver.h"

class TReadRecorder : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& ASection, const TPPPDevice& ADevice) override {
    Lines.push_back(u"accepted [" + ASection + u"] COM" + IntToString(ADevice.ComNumber) + u" " +
                    IntToString(ADevice.TCPPort) + u" " + IntToString(ADevice.TCPPortKKT) + u" " +
                    IntToString(ADevice.SocksPort) + u" <" + ADevice.IP + u"> <" + ADevice.IPKKT + u"> <" +
                    ADevice.DNS + u">");
  }
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    Lines.push_back(u"skipped [" + ASection + u"] " + IntToString(static_cast<int>(ASkip.Reason)) + u" <" + ASkip.Key +
                    u"> <" + ASkip.OtherSection + u">");
  }
  void ValueDefaulted(const String& ASection, const String& AKey, const String& AText, bool AHasValue) override {
    Lines.push_back(u"defaulted [" + ASection + u"] <" + AKey + u"> <" + AText + u"> " + (AHasValue ? u"=" : u"no ="));
  }
  void SectionRepeated(const String& ASection, size_t AOccurrences) override {
    Lines.push_back(u"repeated [" + ASection + u"] " + IntToString(static_cast<long long>(AOccurrences)));
  }

  std::vector<String> Lines;
};
