// The reference the service's streaming read must agree with: the whole file
// in an INI object, its sections read in order by ReadFromSection, and the
// collisions found by plain searches of the registers accepted before, so
// that a fault in the read's indexed tests shows as a difference.
#include "settings/ReferenceRead.h"

#include "settings/CaseFold.h"
#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"

namespace {

const String kSettings = u"settings";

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
      for (int i = 0; i < 6; ++i) Check(Section, *section, register_key::All[i], i < 3);
    } else if (SameTextFolded(Section, kSettings)) {
      Check(Section, *section, u"Log", true);
      Check(Section, *section, u"LogFile", false);
      Check(Section, *section, u"AddFirewallRule", true);
      Check(Section, *section, u"LogMaxSizeMB", true, true);
      Check(Section, *section, u"LogMaxFiles", true, true);
    }
  }
  // NotNegative: a value below zero is no value either.
  void Check(const String& Section, const TIniSection& S, const char16_t* Key, bool Integer, bool NotNegative = false) {
    const TIniEntry* entry = S.Find(Key);
    if (entry == nullptr) return;
    int32_t value = 0;
    if (!entry->HasValue || (Integer && !TryStrToInt32(entry->Value, value)) || (NotNegative && value < 0))
      FNext->ValueDefaulted(Section, String(entry->Key), String(entry->Value), entry->HasValue);
  }

  const TIniFile& FIni;
  TSettingsReadObserver* FNext;
};

// The tests of the read in their order, each a plain search of the registers
// accepted so far: the first register holding the value is the one named.
bool Collides(const TPPPDevice& D, const std::vector<TPPPDevice>& Accepted, const std::vector<String>& Owners,
              TSectionSkip& Skip) {
  struct Test {
    TSkipReason reason;
    bool (*held)(const TPPPDevice& d, const TPPPDevice& other);
  };
  static const Test tests[] = {
      {TSkipReason::ComNumberUsed, [](const TPPPDevice& d, const TPPPDevice& o) { return o.ComNumber == d.ComNumber; }},
      {TSkipReason::TCPPortUsed, [](const TPPPDevice& d, const TPPPDevice& o) { return o.TCPPort == d.TCPPort; }},
      {TSkipReason::IPUsedAsIP, [](const TPPPDevice& d, const TPPPDevice& o) { return o.IP == d.IP; }},
      {TSkipReason::IPKKTUsedAsIPKKT, [](const TPPPDevice& d, const TPPPDevice& o) { return o.IPKKT == d.IPKKT; }},
      {TSkipReason::IPKKTUsedAsIP, [](const TPPPDevice& d, const TPPPDevice& o) { return o.IP == d.IPKKT; }},
      {TSkipReason::IPUsedAsIPKKT, [](const TPPPDevice& d, const TPPPDevice& o) { return o.IPKKT == d.IP; }},
  };
  Skip = TSectionSkip();
  for (const Test& test : tests) {
    for (size_t i = 0; i < Accepted.size(); ++i) {
      if (!test.held(D, Accepted[i])) continue;
      Skip.Reason = test.reason;
      Skip.OtherSection = Owners[i];
      return true;
    }
  }
  if (D.IP != D.IPKKT) return false;
  Skip.Reason = TSkipReason::IPEqualsIPKKT;
  return true;
}

}  // namespace

TReferenceRead ReferenceRead(const std::string* Bytes, TSettingsReadObserver* AObserver) {
  TReferenceRead out;
  TIniFile ini;
  if (Bytes != nullptr) ini.LoadFromBytes(*Bytes);
  out.Log = ini.ReadBool(kSettings, u"Log", false);
  out.LogFile = ini.ReadString(kSettings, u"LogFile", u"tovrikservice.log");
  out.AddFirewallRule = ini.ReadBool(kSettings, u"AddFirewallRule", true);
  // A log limit below zero gives the default, like one that is no integer.
  auto limit = [&](const char16_t* key, int32_t def) {
    const int32_t value = ini.ReadInteger(kSettings, key, def);
    return value < 0 ? def : value;
  };
  out.LogMaxSizeMB = limit(u"LogMaxSizeMB", 10);
  out.LogMaxFiles = limit(u"LogMaxFiles", 5);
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
