// The reference the service's streaming read must agree with: the whole file
// in an INI object, its sections read in order by ReadFromSection, and the
// collisions found by plain searches of the registers accepted before, so
// that a fault in the read's indexed tests shows as a difference.
#include "settings/ReferenceRead.h"

#include <algorithm>
#include <cstdint>

#include "settings/IniSyntax.h"
#include "settings/IniFile.h"
#include "settings/PPPDevice.h"

namespace {

const String kSettings = u"settings";

// Passes the verdicts on and adds, after each, the warnings of a program that
// checks the file: values taken as their defaults and repeated sections. Only
// a read with an observer pays for it.
class TWarningObserver : public TSettingsReadObserver {
 public:
  TWarningObserver(const TIniFile& AIni, TSettingsReadObserver* ANext) : FIni(AIni), FNext(ANext) {}

  void SectionAccepted(const String& ASection, const TPPPDevice& ADevice) override {
    FNext->SectionAccepted(ASection, ADevice);
    Warn(ASection, true);
  }
  void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) override {
    FNext->SectionSkipped(ASection, ASkip);
    // A section refused by its name or a missing key was not read as a register.
    Warn(ASection, ASkip.Reason != TSkipReason::NotRegisterSection && ASkip.Reason != TSkipReason::MissingKey);
  }

 private:
  void Warn(const String& ASection, bool AReadAsRegister) {
    const TIniSection* section = FIni.FindSection(ASection);
    if (section == nullptr) return;
    if (section->Occurrences() > 1) FNext->SectionRepeated(ASection, section->Occurrences());
    if (AReadAsRegister) {
      for (int i = 0; i < 6; ++i) Check(ASection, *section, kRegisterKeys[i].Name, i < 3);
    } else if (SameTextFolded(ASection, kSettings)) {
      Check(ASection, *section, u"Log", true);
      Check(ASection, *section, u"LogFile", false);
      Check(ASection, *section, u"AddFirewallRule", true);
      Check(ASection, *section, u"LogMaxSizeMB", true, true, 0, 1024);
      Check(ASection, *section, u"LogMaxFiles", true, true, 0, 99);
      Check(ASection, *section, u"RetryMaxSeconds", true, true, 5, 3600);
      Check(ASection, *section, u"ErrorWindowSeconds", true, true, 10, 3600);
    }
  }
  // NotNegative: a value below zero is no value either; one below Min or above
  // Max is raised or cut to it.
  void Check(const String& ASection, const TIniSection& AS, const char16_t* AKey, bool AInteger,
             bool ANotNegative = false, int32_t AMin = INT32_MIN, int32_t AMax = INT32_MAX) {
    const TIniEntry* entry = AS.Find(AKey);
    if (entry == nullptr) return;
    int32_t value = 0;
    if (!entry->HasValue || (AInteger && !TryStrToInt32(entry->Value, value)) || (ANotNegative && value < 0) ||
        value < AMin || value > AMax)
      FNext->ValueDefaulted(ASection, String(entry->Key), String(entry->Value), entry->HasValue);
  }

  const TIniFile& FIni;
  TSettingsReadObserver* FNext;
};

// The tests of the read in their order, each a plain search of the registers
// accepted so far: the first register holding the value is the one named.
bool Collides(const TPPPDevice& AD, const std::vector<TPPPDevice>& AAccepted, const std::vector<String>& AOwners,
              TSectionSkip& ASkip) {
  struct TTest {
    TSkipReason Reason;
    bool (*Held)(const TPPPDevice& AD, const TPPPDevice& AOther);
  };
  static const TTest kTests[] = {
      {TSkipReason::ComNumberUsed,
       [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.ComNumber == AD.ComNumber; }},
      {TSkipReason::TCPPortUsed, [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.TCPPort == AD.TCPPort; }},
      {TSkipReason::IPUsedAsIP, [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.IP == AD.IP; }},
      {TSkipReason::IPKKTUsedAsIPKKT, [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.IPKKT == AD.IPKKT; }},
      {TSkipReason::IPKKTUsedAsIP, [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.IP == AD.IPKKT; }},
      {TSkipReason::IPUsedAsIPKKT, [](const TPPPDevice& AD, const TPPPDevice& AO) { return AO.IPKKT == AD.IP; }},
  };
  ASkip = TSectionSkip();
  for (const TTest& test : kTests) {
    for (size_t i = 0; i < AAccepted.size(); ++i) {
      if (!test.Held(AD, AAccepted[i])) continue;
      ASkip.Reason = test.Reason;
      ASkip.OtherSection = AOwners[i];
      return true;
    }
  }
  if (AD.IP != AD.IPKKT) return false;
  ASkip.Reason = TSkipReason::IPEqualsIPKKT;
  return true;
}

}  // namespace

TReferenceRead ReferenceRead(const std::string* ABytes, TSettingsReadObserver* AObserver) {
  TReferenceRead out;
  TIniFile ini;
  if (ABytes != nullptr) ini.LoadFromBytes(*ABytes);
  out.Values.Log = ini.ReadBool(kSettings, u"Log", false);
  out.Values.LogFile = ini.ReadString(kSettings, u"LogFile", u"tovrikservice.log");
  out.Values.AddFirewallRule = ini.ReadBool(kSettings, u"AddFirewallRule", true);
  // A bounded integer below zero gives the default, like one that is no
  // integer; one outside its bounds gives the nearer bound.
  auto limit = [&](const char16_t* AKey, int32_t ADef, int32_t AMin, int32_t AMax) {
    const int32_t value = ini.ReadInteger(kSettings, AKey, ADef);
    return value < 0 ? ADef : std::clamp(value, AMin, AMax);
  };
  out.Values.LogMaxSizeMB = limit(u"LogMaxSizeMB", 10, 0, 1024);
  out.Values.LogMaxFiles = limit(u"LogMaxFiles", 5, 0, 99);
  out.Values.RetryMaxSeconds = limit(u"RetryMaxSeconds", 60, 5, 3600);
  out.Values.ErrorWindowSeconds = limit(u"ErrorWindowSeconds", 60, 10, 3600);
  TWarningObserver warnings(ini, AObserver);
  if (AObserver != nullptr) AObserver = &warnings;
  std::vector<String> owners;  // the section of each accepted register

  TPPPDevice device;
  TSectionSkip refusal;
  for (const TIniSection& section : ini.Sections()) {
    const String name = section.Name();
    if (!device.ReadFromSection(section, AObserver != nullptr ? &refusal : nullptr)) {
      if (AObserver != nullptr) AObserver->SectionSkipped(name, refusal);
      continue;
    }
    TSectionSkip collision;
    if (Collides(device, out.Devices, owners, collision)) {
      if (AObserver != nullptr) AObserver->SectionSkipped(name, collision);
      continue;
    }
    out.Devices.push_back(device);
    owners.push_back(name);
    if (AObserver != nullptr) AObserver->SectionAccepted(name, device);
  }
  return out;
}
