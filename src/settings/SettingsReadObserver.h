#pragma once
// Told by TPPPServiceSettings::ReadFromFile, section by section in file order,
// what became of each section: the basis of the configuring program's check.
#include "platform/text.h"
#include "settings/PPPDevice.h"

// Why a section did not enter the register list, in the order of the tests.
enum class TSkipReason {
  NotRegisterSection,  // the name is not "COM" followed by a number
  MissingKey,          // a register key is missing (Key)
  ComNumberUsed,       // the COM number is taken (OtherSection)
  TCPPortUsed,         // the TCP port is taken (OtherSection)
  IPUsedAsIP,          // IP equals another register's IP
  IPKKTUsedAsIPKKT,    // IPKKT equals another register's IPKKT
  IPKKTUsedAsIP,       // IPKKT equals another register's IP
  IPUsedAsIPKKT,       // IP equals another register's IPKKT
  IPEqualsIPKKT,       // the register's IP equals its own IPKKT
};

struct TSectionSkip {
  TSkipReason Reason = TSkipReason::NotRegisterSection;
  String Key;           // MissingKey: the first register key not found
  String OtherSection;  // a value already used: the section that holds it
};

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
