#pragma once
// Told by TPPPServiceSettings::ReadFromFile, section by section in file order,
// what became of each section: the basis of the configuring program's check.
#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/SectionSkip.h"

class TSettingsReadObserver {
 public:
  virtual ~TSettingsReadObserver() = default;
  virtual void SectionAccepted(const String& Section, const TPPPDevice& Device) = 0;
  virtual void SectionSkipped(const String& Section, const TSectionSkip& Skip) = 0;

  // Warnings, told after the section's verdict. A value of a register read
  // (or of the settings section) that was taken as its default: its key line
  // has no "=" (HasValue false) or its text is not an integer.
  virtual void ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) {}
  // A section whose name stood Occurrences times; its lines were merged.
  virtual void SectionRepeated(const String& Section, size_t Occurrences) {}
};
