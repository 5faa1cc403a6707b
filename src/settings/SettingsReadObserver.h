#pragma once
// Told by TPPPServiceSettings::ReadFromFile, section by section in file order,
// what became of each section: the basis of the configuring program's check.
#include "platform/text.h"
#include "settings/PPPDevice.h"

class TSettingsReadObserver {
 public:
  virtual ~TSettingsReadObserver() = default;
  virtual void SectionAccepted(const String& ASection, const TPPPDevice& ADevice) = 0;
  virtual void SectionSkipped(const String& ASection, const TSectionSkip& ASkip) = 0;

  // Warnings, told after the section's verdict. A value of a register read
  // (or of the settings section) that was not taken as written: its key line
  // has no "=" (HasValue false) or its text is not an integer (the default is
  // taken), or a log limit is negative (the default) or above its bound (the
  // bound).
  virtual void ValueDefaulted(const String& ASection, const String& AKey, const String& AText, bool AHasValue) {}
  // A section whose name stood Occurrences times; its lines were merged.
  virtual void SectionRepeated(const String& ASection, size_t AOccurrences) {}
};
