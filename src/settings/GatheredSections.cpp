#include "settings/GatheredSections.h"

#include <algorithm>

#include "settings/CaseFold.h"

namespace {

uint64_t DefaultedAt(uint32_t Section, size_t Key) { return static_cast<uint64_t>(Section) << 8 | Key; }

}  // namespace

void TGatheredSections::Expect(size_t FileSize) {
  // A register section with its six keys takes about a hundred bytes; past
  // some thousands the lists grow as usual.
  const size_t sections = std::min<size_t>(FileSize / 100 + 1, 1u << 16);
  FTable.Reserve(sections);
  FSections.reserve(sections);
  FDevices.reserve(sections);
}

void TGatheredSections::SectionAdded(uint32_t Index) {
  FSections.emplace_back();
  TSection& added = FSections.back();
  const String& name = FTable.Name(Index);
  int32_t comNumber = 0;
  if (TPPPDevice::ParseSectionName(name, comNumber)) {
    added.Kind = TKind::Register;
    added.Device = static_cast<uint32_t>(FDevices.size());
    FDevices.emplace_back();
    FDevices.back().ComNumber = comNumber;
  } else if (SameTextFolded(name, settings_key::Section)) {
    added.Kind = TKind::Settings;
  }
}

void TGatheredSections::Entry(uint32_t Index, const TIniLine& Line) {
  TSection& section = FSections[Index];
  if (section.Kind == TKind::Register) {
    const TRegisterKey* key = FindRegisterKey(Line.Name);
    if (key == nullptr) return;
    section.Present |= KeyBit(*key);
    const bool defaulted = TakeRegisterValue(FDevices[section.Device], *key, Line.Value, Line.HasValue);
    NoteDefaulted(Index, static_cast<size_t>(key - kRegisterKeys), Line, defaulted);
  } else if (section.Kind == TKind::Settings) {
    const TServiceKey* key = FindServiceKey(Line.Name);
    if (key == nullptr) return;
    const bool defaulted = TakeServiceValue(FValues, *key, Line.Value, Line.HasValue);
    NoteDefaulted(Index, static_cast<size_t>(key - kServiceKeys), Line, defaulted);
  }
}

// Only the key's last line counts, for the warning as for the value.
void TGatheredSections::NoteDefaulted(uint32_t Section, size_t Key, const TIniLine& Line, bool Defaulted) {
  if (Defaulted && FKeepDefaulted) {
    TDefaultedValue& kept = FDefaulted[DefaultedAt(Section, Key)];
    kept.Key.assign(Line.Name.data(), Line.Name.size());
    kept.Text.assign(Line.Value.data(), Line.Value.size());
    kept.HasValue = Line.HasValue;
  } else if (!FDefaulted.empty()) {
    FDefaulted.erase(DefaultedAt(Section, Key));
  }
}

const TDefaultedValue* TGatheredSections::Defaulted(uint32_t Section, size_t Key) const {
  if (FDefaulted.empty()) return nullptr;
  const auto found = FDefaulted.find(DefaultedAt(Section, Key));
  return found != FDefaulted.end() ? &found->second : nullptr;
}
