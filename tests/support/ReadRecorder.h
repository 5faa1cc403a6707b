#pragma once
// Every call a settings read makes to its observer, with all it was told, one
// line each in the order told: two reads agree when their lines do.
#include <vector>

#include "platform/text.h"
#include "settings/SettingsReadObserver.h"

class TReadRecorder : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& Section, const TPPPDevice& D) override {
    Lines.push_back(u"accepted [" + Section + u"] COM" + IntToString(D.ComNumber) + u" " + IntToString(D.TCPPort) +
                    u" " + IntToString(D.TCPPortKKT) + u" " + IntToString(D.SocksPort) + u" <" + D.IP + u"> <" +
                    D.IPKKT + u"> <" + D.DNS + u">");
  }
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override {
    Lines.push_back(u"skipped [" + Section + u"] " + IntToString(static_cast<int>(Skip.Reason)) + u" <" + Skip.Key +
                    u"> <" + Skip.OtherSection + u">");
  }
  void ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) override {
    Lines.push_back(u"defaulted [" + Section + u"] <" + Key + u"> <" + Text + u"> " + (HasValue ? u"=" : u"no ="));
  }
  void SectionRepeated(const String& Section, size_t Occurrences) override {
    Lines.push_back(u"repeated [" + Section + u"] " + IntToString(static_cast<long long>(Occurrences)));
  }

  std::vector<String> Lines;
};
