#include "settings/GatheredSections.h"

#include <algorithm>

#include "settings/CaseFold.h"
#include "settings/IniLine.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"

namespace {

const std::u16string_view kSlotKeys[TGatheredSections::SlotCount] = {
    register_key::All[0],          register_key::All[1],       register_key::All[2],     register_key::All[3],
    register_key::All[4],          register_key::All[5],       settings_key::Log,        settings_key::LogFile,
    settings_key::AddFirewallRule, settings_key::LogMaxSizeMB, settings_key::LogMaxFiles};

// The slot of Key among First..Last - 1, or -1.
int SlotOf(std::u16string_view Key, int First, int Last) {
  for (int i = First; i < Last; ++i)
    if (SameTextFolded(Key, kSlotKeys[i])) return i;
  return -1;
}

}  // namespace

void TGatheredSections::Expect(size_t FileSize) {
  // A register section with its six keys takes about a hundred bytes; past
  // some thousands the lists grow as usual.
  const size_t sections = std::min<size_t>(FileSize / 100 + 1, 1u << 16);
  FSections.reserve(sections);
  FDevices.reserve(sections);
  FIndex.Reset(sections);
}

void TGatheredSections::Line(std::u16string_view Text) {
  const TIniLine line = ParseIniLine(Text);
  if (line.Kind == TIniLineKind::Section)
    OpenSection(line.Name);
  else if (line.Kind == TIniLineKind::Entry && FCurrent != nullptr)  // lines before the first section are not read
    Take(*FCurrent, line.Name, line.Value, line.HasValue);
}

void TGatheredSections::OpenSection(std::u16string_view Name) {
  // A name seen before continues that section, keeping its first spelling and place.
  const size_t hash = FoldedNameHash(Name);
  const uint32_t known = FIndex.Find(hash, [&](uint32_t i) { return SameTextFolded(FSections[i].Name, Name); });
  if (known != TPositionIndex::kNone) {
    FCurrent = &FSections[known];
    ++FCurrent->Occurrences;
    return;
  }
  FSections.emplace_back();
  TSection& added = FSections.back();
  added.Name.assign(Name.data(), Name.size());
  int32_t comNumber = 0;
  if (TPPPDevice::ParseSectionName(Name, comNumber)) {
    added.Kind = TKind::Register;
    added.Device = static_cast<uint32_t>(FDevices.size());
    FDevices.emplace_back();
    FDevices.back().ComNumber = comNumber;
  } else if (SameTextFolded(Name, settings_key::Section)) {
    added.Kind = TKind::Settings;
  }
  if (FIndex.Full()) {
    FIndex.Reset(2 * FSections.size());
    for (size_t i = 0; i < FSections.size(); ++i)
      FIndex.Add(FoldedNameHash(FSections[i].Name), static_cast<uint32_t>(i));
  } else {
    FIndex.Add(hash, static_cast<uint32_t>(FSections.size() - 1));
  }
  FCurrent = &added;
}

void TGatheredSections::Take(TSection& Section, std::u16string_view Key, std::u16string_view Value, bool HasValue) {
  if (Section.Kind == TKind::Other) return;
  const bool isRegister = Section.Kind == TKind::Register;
  const int slot = isRegister ? SlotOf(Key, 0, LogSlot) : SlotOf(Key, LogSlot, SlotCount);
  if (slot < 0) return;
  Section.Present |= static_cast<uint16_t>(1u << slot);
  const bool defaulted = isRegister ? TakeRegisterValue(FDevices[Section.Device], slot, Value, HasValue)
                                    : TakeSettingsValue(slot, Value, HasValue);
  // Only the key's last line counts, for the warning as for the value.
  const uint64_t at = static_cast<uint64_t>(&Section - FSections.data()) * SlotCount + slot;
  if (defaulted && FKeepDefaulted) {
    TDefaultedValue& kept = FDefaulted[at];
    kept.Key.assign(Key.data(), Key.size());
    kept.Text.assign(Value.data(), Value.size());
    kept.HasValue = HasValue;
  } else if (!FDefaulted.empty()) {
    FDefaulted.erase(at);
  }
}

bool TGatheredSections::TakeRegisterValue(TPPPDevice& Device, int Slot, std::u16string_view Value, bool HasValue) {
  auto integer = [&](int32_t& to, int32_t def) {
    int32_t value = def;
    const bool ok = HasValue && TryStrToInt32(Value, value);
    to = ok ? value : def;
    return !ok;
  };
  auto text = [&](String& to, const char16_t* def) {
    if (HasValue)
      to.assign(Value.data(), Value.size());
    else
      to = def;
    return !HasValue;
  };
  switch (Slot) {
    case 0:
      return integer(Device.TCPPort, register_default::TCPPort);
    case 1:
      return integer(Device.TCPPortKKT, register_default::TCPPortKKT);
    case 2:
      return integer(Device.SocksPort, register_default::SocksPort);
    case 3:
      return text(Device.IP, u"");
    case 4:
      return text(Device.IPKKT, u"");
    default:
      return text(Device.DNS, register_default::DNS);
  }
}

bool TGatheredSections::TakeSettingsValue(int Slot, std::u16string_view Value, bool HasValue) {
  if (Slot == LogFileSlot) {
    if (HasValue)
      FLogFile.assign(Value.data(), Value.size());
    else
      FLogFile = settings_default::LogFile;
    return !HasValue;
  }
  int32_t value = 0;
  const bool ok = HasValue && TryStrToInt32(Value, value);
  if (Slot == LogSlot || Slot == AddFirewallRuleSlot) {
    bool& to = Slot == LogSlot ? FLog : FAddFirewallRule;
    to = ok ? value != 0 : (Slot == LogSlot ? settings_default::Log : settings_default::AddFirewallRule);
    return !ok;
  }
  // A limit below zero means nothing: the default stands.
  const bool limit = ok && value >= 0;
  if (Slot == LogMaxSizeMBSlot)
    FLogMaxSizeMB = limit ? value : settings_default::LogMaxSizeMB;
  else
    FLogMaxFiles = limit ? value : settings_default::LogMaxFiles;
  return !limit;
}

const TDefaultedValue* TGatheredSections::Defaulted(size_t Section, int Slot) const {
  if (FDefaulted.empty()) return nullptr;
  const auto found = FDefaulted.find(static_cast<uint64_t>(Section) * SlotCount + Slot);
  return found != FDefaulted.end() ? &found->second : nullptr;
}
