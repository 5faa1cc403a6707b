/*
 * Turns the lines of a settings file into values as they arrive. SectionAdded decides once, from
 * the name, what kind a section is; Entry goes by that kind to the register keys or the service
 * keys, and drops unknown keys and the lines of other sections. Sections are appended in the
 * table's order, so one index serves the table and FSections.
 */
#include "settings/GatheredSections.h"

#include <algorithm>

#include "settings/CaseFold.h"

namespace {

// The key's place fills the low eight bits, so it must stay below 256: section 3 with key 2 gives
// 770.
uint64_t DefaultedAt(uint32_t ASection, size_t AKey) { return static_cast<uint64_t>(ASection) << 8 | AKey; }

}  // namespace

void TGatheredSections::Expect(size_t AFileSize) {
  // A register section with its six keys takes about a hundred bytes; past
  // some thousands the lists grow as usual.
  const size_t sections = std::min<size_t>(AFileSize / 100 + 1, 1u << 16);
  FTable.Reserve(sections);
  FSections.reserve(sections);
  FDevices.reserve(sections);
}

void TGatheredSections::SectionAdded(uint32_t AIndex) {
  FSections.emplace_back();
  TSection& added = FSections.back();
  const String& name = FTable.Name(AIndex);
  int32_t comNumber = 0;
  if (TPPPDevice::ParseSectionName(name, comNumber)) {
    added.Kind = TKind::Register;
    // Taken before the record is appended, so it is the new record's index; unlike a pointer, it
    // stays valid when FDevices grows.
    added.Device = static_cast<uint32_t>(FDevices.size());
    FDevices.emplace_back();
    FDevices.back().ComNumber = comNumber;
  } else if (SameTextFolded(name, settings_key::kSection)) {
    added.Kind = TKind::Settings;
  }
}

void TGatheredSections::Entry(uint32_t AIndex, const TIniLine& ALine) {
  TSection& section = FSections[AIndex];
  if (section.Kind == TKind::Register) {
    const TRegisterKey* key = FindRegisterKey(ALine.Name);
    if (key == nullptr) return;
    // The key counts as present even when its value is then taken as the default.
    section.Present |= KeyBit(*key);
    const bool defaulted = TakeRegisterValue(FDevices[section.Device], *key, ALine.Value, ALine.HasValue);
    NoteDefaulted(AIndex, static_cast<size_t>(key - kRegisterKeys), ALine, defaulted);
  } else if (section.Kind == TKind::Settings) {
    const TServiceKey* key = FindServiceKey(ALine.Name);
    if (key == nullptr) return;
    const bool defaulted = TakeServiceValue(FValues, *key, ALine.Value, ALine.HasValue);
    NoteDefaulted(AIndex, static_cast<size_t>(key - kServiceKeys), ALine, defaulted);
  }
}

// Only the key's last line counts, for the warning as for the value.
void TGatheredSections::NoteDefaulted(uint32_t ASection, size_t AKey, const TIniLine& ALine, bool ADefaulted) {
  // With FKeepDefaulted off nothing is ever stored, so the map stays empty and the erase below is
  // skipped as well.
  if (ADefaulted && FKeepDefaulted) {
    TDefaultedValue& kept = FDefaulted[DefaultedAt(ASection, AKey)];
    kept.Key.assign(ALine.Name.data(), ALine.Name.size());
    kept.Text.assign(ALine.Value.data(), ALine.Value.size());
    kept.HasValue = ALine.HasValue;
  } else if (!FDefaulted.empty()) {
    FDefaulted.erase(DefaultedAt(ASection, AKey));
  }
}

const TDefaultedValue* TGatheredSections::Defaulted(uint32_t ASection, size_t AKey) const {
  if (FDefaulted.empty()) return nullptr;
  const auto found = FDefaulted.find(DefaultedAt(ASection, AKey));
  return found != FDefaulted.end() ? &found->second : nullptr;
}
