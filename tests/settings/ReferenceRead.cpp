// The read as it was before the file was taken in pieces: the whole file
// decoded into an INI object, then the sections of that object in order.
// Kept, unchanged but for where its results go, as the reference the
// streaming read must agree with.
#include "settings/ReferenceRead.h"

#include "settings/CaseFold.h"
#include "settings/IniFile.h"
#include "settings/IntegerSyntax.h"
#include "settings/PositionIndex.h"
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

  // The collision tests below are those of ComNumberExists, TCPPortExists,
  // IPExists and IPKKTExists, answered from indexes of the registers accepted
  // so far, so that a large file does not cost the square of its length. As
  // no address occurs twice among the accepted registers, one index of
  // addresses serves both IP and IPKKT (entry = 2 * position + 1 for IPKKT).
  const std::vector<TIniSection>& sections = ini.Sections();
  out.Devices.reserve(sections.size());
  TPositionIndex comNumbers(sections.size()), tcpPorts(sections.size()), addresses(2 * sections.size());
  std::vector<String> owners;  // section of each accepted register, for the observer only

  TPPPDevice device;
  TSectionSkip refusal;
  for (const TIniSection& section : sections) {
    if (!device.ReadFromSection(section, AObserver != nullptr ? &refusal : nullptr)) {
      if (AObserver != nullptr) AObserver->SectionSkipped(String(section.Name()), refusal);
      continue;
    }
    auto skip = [&](TSkipReason reason, uint32_t owner) {
      if (AObserver == nullptr) return;
      TSectionSkip told;
      told.Reason = reason;
      if (owner < owners.size()) told.OtherSection = owners[owner];
      AObserver->SectionSkipped(String(section.Name()), told);
    };
    const auto none = TPositionIndex::kNone;
    const uint32_t com = comNumbers.Find(TPositionIndex::HashOf(device.ComNumber),
                                         [&](uint32_t i) { return out.Devices[i].ComNumber == device.ComNumber; });
    if (com != none) {
      skip(TSkipReason::ComNumberUsed, com);
      continue;
    }
    const uint32_t tcp = tcpPorts.Find(TPositionIndex::HashOf(device.TCPPort),
                                       [&](uint32_t i) { return out.Devices[i].TCPPort == device.TCPPort; });
    if (tcp != none) {
      skip(TSkipReason::TCPPortUsed, tcp);
      continue;
    }
    auto address = [&](const String& text) {
      return addresses.Find(TPositionIndex::HashOf(text), [&](uint32_t e) {
        const TPPPDevice& owner = out.Devices[e / 2];
        return (e % 2 != 0 ? owner.IPKKT : owner.IP) == text;
      });
    };
    const uint32_t ip = address(device.IP), ipkkt = address(device.IPKKT);
    if (ip != none && ip % 2 == 0) {
      skip(TSkipReason::IPUsedAsIP, ip / 2);
      continue;
    }
    if (ipkkt != none && ipkkt % 2 != 0) {
      skip(TSkipReason::IPKKTUsedAsIPKKT, ipkkt / 2);
      continue;
    }
    if (ipkkt != none && ipkkt % 2 == 0) {
      skip(TSkipReason::IPKKTUsedAsIP, ipkkt / 2);
      continue;
    }
    if (ip != none && ip % 2 != 0) {
      skip(TSkipReason::IPUsedAsIPKKT, ip / 2);
      continue;
    }
    if (device.IP == device.IPKKT) {
      skip(TSkipReason::IPEqualsIPKKT, none);
      continue;
    }
    const auto index = static_cast<uint32_t>(out.Devices.size());
    out.Devices.push_back(std::move(device));  // ReadFromSection fills every field anew
    const TPPPDevice& added = out.Devices.back();
    comNumbers.Add(TPositionIndex::HashOf(added.ComNumber), index);
    tcpPorts.Add(TPositionIndex::HashOf(added.TCPPort), index);
    addresses.Add(TPositionIndex::HashOf(added.IP), 2 * index);
    addresses.Add(TPositionIndex::HashOf(added.IPKKT), 2 * index + 1);
    if (AObserver != nullptr) {
      owners.emplace_back(section.Name());
      AObserver->SectionAccepted(owners.back(), added);
    }
  }
  return out;
}
