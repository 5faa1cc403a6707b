#pragma once
// What a read keeps of the settings file's lines: every section by its name as
// first written, how often the name stood, and, from the last line of each key
// a read looks at, the value it gives (a register's values straight into its
// record). Lines are handed over one at a time; nothing else of the file stays.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/PositionIndex.h"
#include "settings/SettingsKeys.h"
#include "settings/TextLines.h"

// A key line whose value was taken as the default: its key as written, its text.
struct TDefaultedValue {
  String Key;
  String Text;
  bool HasValue = false;
};

class TGatheredSections : public TLineSink {
 public:
  // The keys looked at: the six register keys in their order, then those of
  // the "settings" section.
  enum TKeySlot { LogSlot = 6, LogFileSlot, AddFirewallRuleSlot, LogMaxSizeMBSlot, LogMaxFilesSlot, SlotCount };
  enum class TKind : uint8_t { Register, Settings, Other };

  struct TSection {
    String Name;
    uint32_t Occurrences = 1;
    uint32_t Device = 0;  // Register: its record in Devices
    TKind Kind = TKind::Other;
    uint16_t Present = 0;  // a bit per key slot
  };

  // KeepDefaulted: keep the key and text of values taken as their defaults.
  explicit TGatheredSections(bool KeepDefaulted) : FKeepDefaulted(KeepDefaulted) {}

  // Sizes the lists for a file of that many bytes, so that they do not grow
  // (each growth takes fresh memory and copies); a wrong guess costs only that.
  void Expect(size_t FileSize);
  void Line(std::u16string_view Text) override;

  const std::vector<TSection>& Sections() const { return FSections; }
  // The records of the register sections, in file order; a caller takes them.
  std::vector<TPPPDevice>& Devices() { return FDevices; }
  bool Log() const { return FLog; }
  String& LogFile() { return FLogFile; }
  bool AddFirewallRule() const { return FAddFirewallRule; }
  int32_t LogMaxSizeMB() const { return FLogMaxSizeMB; }
  int32_t LogMaxFiles() const { return FLogMaxFiles; }
  // The last line of the key in that section, when its value was defaulted.
  const TDefaultedValue* Defaulted(size_t Section, int Slot) const;

 private:
  void OpenSection(std::u16string_view Name);
  void Take(TSection& Section, std::u16string_view Key, std::u16string_view Value, bool HasValue);
  // The value's default taken (true) or its text.
  bool TakeRegisterValue(TPPPDevice& Device, int Slot, std::u16string_view Value, bool HasValue);
  bool TakeSettingsValue(int Slot, std::u16string_view Value, bool HasValue);

  bool FKeepDefaulted;
  std::vector<TSection> FSections;
  std::vector<TPPPDevice> FDevices;
  TPositionIndex FIndex;  // section positions by folded name
  TSection* FCurrent = nullptr;
  bool FLog = settings_default::Log;
  String FLogFile = settings_default::LogFile;
  bool FAddFirewallRule = settings_default::AddFirewallRule;
  int32_t FLogMaxSizeMB = settings_default::LogMaxSizeMB;
  int32_t FLogMaxFiles = settings_default::LogMaxFiles;
  std::unordered_map<uint64_t, TDefaultedValue> FDefaulted;  // by section * SlotCount + slot
};
