#pragma once
// What the service's read keeps of the settings file's lines: the section
// table (names, repeats), and from the key lines it looks at, the values they
// give (a register's values straight into its record). Lines come one at a
// time from TIniReader; nothing else of the file stays.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "settings/IniReader.h"
#include "settings/PPPDevice.h"
#include "settings/RegisterValues.h"
#include "settings/SectionTable.h"
#include "settings/ServiceValues.h"

// A key line whose value was taken as the default: its key as written, its text.
struct TDefaultedValue {
  String Key;
  String Text;
  bool HasValue = false;
};

class TGatheredSections : public TIniSink {
 public:
  enum class TKind : uint8_t { Register, Settings, Other };

  struct TSection {
    uint32_t Device = 0;  // Register: its record in Devices
    TKind Kind = TKind::Other;
    TRegisterKeySet Present = 0;  // Register: the keys its lines gave
  };

  // KeepDefaulted: keep the key and text of values taken as their defaults.
  explicit TGatheredSections(bool AKeepDefaulted) : FKeepDefaulted(AKeepDefaulted) {}

  // Sizes the lists for a file of that many bytes, so that they do not grow
  // (each growth takes fresh memory and copies); a wrong guess costs only that.
  void Expect(size_t AFileSize);
  void SectionAdded(uint32_t AIndex) override;
  void Entry(uint32_t AIndex, const TIniLine& ALine) override;

  TSectionTable& Table() { return FTable; }
  const TSectionTable& Table() const { return FTable; }
  const std::vector<TSection>& Sections() const { return FSections; }
  // The records of the register sections, in file order; a caller takes them.
  std::vector<TPPPDevice>& Devices() { return FDevices; }
  TServiceValues& Values() { return FValues; }
  // The last line of a register key (Key: its place in kRegisterKeys) or of a
  // settings key (in kServiceKeys) in that section, when its value was defaulted.
  const TDefaultedValue* Defaulted(uint32_t ASection, size_t AKey) const;

 private:
  // Keeps (or forgets, when a later line gave a value) the warning of one key line.
  void NoteDefaulted(uint32_t ASection, size_t AKey, const TIniLine& ALine, bool ADefaulted);

  bool FKeepDefaulted;
  TSectionTable FTable;
  std::vector<TSection> FSections;  // in the table's order
  std::vector<TPPPDevice> FDevices;
  TServiceValues FValues;
  std::unordered_map<uint64_t, TDefaultedValue> FDefaulted;  // by section and key
};
