// The service's read of its settings file, in the order its rules apply: the
// bytes in pieces become lines (TextLines), the lines sections and key lines
// (IniSyntax), of which the read keeps the last line of each key it knows.
// Then the settings section's values (ServiceValues), and in file order each
// register section through TPPPDevice::ReadFromSection, checked against the
// registers accepted before it (RegisterHolders). Nothing of the file is held
// whole.
#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "platform/file_chunks.h"
#include "settings/IniSyntax.h"
#include "settings/PPPServiceSettings.h"
#include "settings/RegisterHolders.h"
#include "settings/ServiceValues.h"
#include "settings/SettingsReadObserver.h"
#include "settings/TextLines.h"

namespace {

// On the stack, whose pages are already in use: a read touches no fresh page
// for its buffer, and the system is still asked for a file only a few times.
const size_t kChunkSize = 8 * 1024;

class TFileSource : public TByteSource {
 public:
  explicit TFileSource(platform::TFileChunks& AFile) : FFile(AFile) {}
  size_t Read(char* ABuffer, size_t ASize) override { return FFile.Read(ABuffer, ASize); }
  size_t SizeHint() const override { return FFile.Size(); }

 private:
  platform::TFileChunks& FFile;
};

// A key's last line in its section, kept in the read's text store: the key as
// written (only for an observer's warnings), then the value.
struct TKeptLine {
  size_t At = 0;
  uint32_t ValueSize = 0;
  uint16_t KeySize = 0;  // 0: the section has no line of this key
  bool HasValue = false;
};

using TKeySet = uint32_t;  // one bit per key of kRegisterKeys or of kServiceKeys
using TRegisterKept = std::array<TKeptLine, std::size(kRegisterKeys)>;
using TSettingsKept = std::array<TKeptLine, std::size(kServiceKeys)>;

// What the read keeps of the lines: the section table, and of the register
// sections and the settings section the last line of each of their keys (a
// section name that stands again continues the earlier section).
class TGathered : public TIniSink {
 public:
  enum class TKind : uint8_t { Register, Settings, Other };
  struct TSection {
    TKind Kind = TKind::Other;
    uint32_t Register = 0;  // Register: its lines in Registers
  };

  // KeepKeys: keep each key as written, for an observer's warnings.
  explicit TGathered(bool AKeepKeys) : FKeepKeys(AKeepKeys) {}

  // Sizes the lists for a file of that many bytes, so that they do not grow
  // (each growth takes fresh memory and copies); a wrong guess costs only that.
  void Expect(size_t AFileSize) {
    // A register section with its six keys takes about a hundred bytes; past
    // some thousands the lists grow as usual.
    const size_t sections = std::min<size_t>(AFileSize / 100 + 1, 1u << 16);
    Table.Reserve(sections);
    Sections.reserve(sections);
    Registers.reserve(sections);
    // The values take about a third of a register section's bytes, as many
    // code units: half the bytes leaves room; the keys take as much again.
    FText.reserve(FKeepKeys ? AFileSize : AFileSize / 2);
  }

  void SectionAdded(uint32_t AIndex) override {
    TSection added;
    int32_t comNumber = 0;
    if (TPPPDevice::ParseSectionName(Table.Name(AIndex), comNumber)) {
      added.Kind = TKind::Register;
      added.Register = static_cast<uint32_t>(Registers.size());
      Registers.emplace_back();
    } else if (SameTextFolded(Table.Name(AIndex), settings_key::kSection)) {
      added.Kind = TKind::Settings;
    }
    Sections.push_back(added);
  }

  void Entry(uint32_t AIndex, const TIniLine& ALine) override {
    const TSection& section = Sections[AIndex];
    if (section.Kind == TKind::Register) {
      if (const TRegisterKey* key = FindRegisterKey(ALine.Name))
        Keep(Registers[section.Register][key - kRegisterKeys], ALine);
    } else if (section.Kind == TKind::Settings) {
      if (const TServiceKey* key = FindServiceKey(ALine.Name)) Keep(Settings[key - kServiceKeys], ALine);
    }
  }

  // A kept line; a key not kept as written reads as Name, its own spelling.
  TKeyLine Line(const TKeptLine& AKept, const char16_t* AName) const {
    if (AKept.KeySize == 0) return {};
    const std::u16string_view text(FText);
    const size_t key = FKeepKeys ? AKept.KeySize : 0;
    return {key != 0 ? text.substr(AKept.At, key) : AName, text.substr(AKept.At + key, AKept.ValueSize),
            AKept.HasValue};
  }

  TRegisterLines Lines(uint32_t ASection) const {
    TRegisterLines lines;
    lines.Name = Table.Name(ASection);
    if (Sections[ASection].Kind != TKind::Register) return lines;
    const TRegisterKept& kept = Registers[Sections[ASection].Register];
    for (size_t key = 0; key < kept.size(); ++key) lines.Keys[key] = Line(kept[key], kRegisterKeys[key].Name);
    return lines;
  }

  TSectionTable Table;
  std::vector<TSection> Sections;  // in the table's order
  std::vector<TRegisterKept> Registers;
  TSettingsKept Settings;

 private:
  void Keep(TKeptLine& AKept, const TIniLine& ALine) {
    // A key found by its name is no longer than the longest key.
    AKept = {FText.size(), static_cast<uint32_t>(ALine.Value.size()), static_cast<uint16_t>(ALine.Name.size()),
             ALine.HasValue};
    if (FKeepKeys) FText.append(ALine.Name);
    FText.append(ALine.Value);
  }

  bool FKeepKeys;
  String FText;  // the kept lines one after another
};

void Gather(TByteSource& ASource, size_t AChunkSize, TGathered& AGathered) {
  AGathered.Expect(ASource.SizeHint());
  TIniReader reader(AGathered.Table, AGathered);
  TTextLines lines(reader);
  char chunk[kChunkSize];
  const size_t piece = AChunkSize == 0 ? 1 : AChunkSize < kChunkSize ? AChunkSize : kChunkSize;
  while (const size_t n = ASource.Read(chunk, piece)) lines.Feed(chunk, n);
  lines.Finish();
}

// The settings section's values, each from its key's last line; the keys
// whose value was not taken as written.
TKeySet TakeServiceValues(const TGathered& AGathered, TServiceValues& AValues) {
  TKeySet defaulted = 0;
  for (size_t key = 0; key < AGathered.Settings.size(); ++key) {
    const TKeyLine line = AGathered.Line(AGathered.Settings[key], kServiceKeys[key].Name);
    if (!line.Key.empty() && TakeServiceValue(AValues, kServiceKeys[key], line.Value, line.HasValue))
      defaulted |= 1u << key;
  }
  return defaulted;
}

// Tells an observer, section by section, what became of it: the verdict, then
// the warnings of a program that checks the file (a repeated section, the
// values taken as their defaults).
class TVerdicts {
 public:
  TVerdicts(const TGathered& AGathered, TKeySet ASettingsDefaulted, TSettingsReadObserver& AObserver)
      : FGathered(AGathered), FSettingsDefaulted(ASettingsDefaulted), FObserver(AObserver) {}

  void Accepted(uint32_t ASection, const TPPPDevice& ADevice, const TRegisterLines& ALines, TKeySet ADefaulted) {
    FHolders.push_back(ASection);
    FObserver.SectionAccepted(Name(ASection), ADevice);
    Warn(ASection, ALines.Keys, ADefaulted);
  }
  // Defaulted: of a section read as a register; none for one refused by its
  // name or a missing key.
  void Skipped(uint32_t ASection, TSectionSkip ASkip, uint32_t AHolder, const TRegisterLines& ALines,
               TKeySet ADefaulted) {
    if (AHolder < FHolders.size()) ASkip.OtherSection = Name(FHolders[AHolder]);
    FObserver.SectionSkipped(Name(ASection), ASkip);
    if (FGathered.Sections[ASection].Kind != TGathered::TKind::Settings) return Warn(ASection, ALines.Keys, ADefaulted);
    TKeyLine lines[std::size(kServiceKeys)];
    for (size_t key = 0; key < std::size(lines); ++key)
      lines[key] = FGathered.Line(FGathered.Settings[key], kServiceKeys[key].Name);
    Warn(ASection, lines, FSettingsDefaulted);
  }

 private:
  const String& Name(uint32_t ASection) const { return FGathered.Table.Name(ASection); }
  template <size_t Count>
  void Warn(uint32_t ASection, const TKeyLine (&ALines)[Count], TKeySet ADefaulted) {
    const uint32_t occurrences = FGathered.Table.Occurrences(ASection);
    if (occurrences > 1) FObserver.SectionRepeated(Name(ASection), occurrences);
    for (size_t key = 0; key < Count; ++key)
      if (ADefaulted & (1u << key))
        FObserver.ValueDefaulted(Name(ASection), String(ALines[key].Key), String(ALines[key].Value),
                                 ALines[key].HasValue);
  }

  const TGathered& FGathered;
  TKeySet FSettingsDefaulted;
  TSettingsReadObserver& FObserver;
  std::vector<uint32_t> FHolders;  // the section of each accepted register
};

// Every section in file order: read by ReadFromSection, then checked against
// the registers accepted before it; those that pass, in that order.
std::vector<TPPPDevice> Accept(const TGathered& AGathered, TKeySet ASettingsDefaulted,
                               TSettingsReadObserver* AObserver) {
  std::vector<TPPPDevice> devices;
  devices.reserve(AGathered.Registers.size());
  TRegisterHolders holders(devices, AGathered.Registers.size());
  std::optional<TVerdicts> verdicts;
  if (AObserver != nullptr) verdicts.emplace(AGathered, ASettingsDefaulted, *AObserver);
  for (uint32_t s = 0; s < AGathered.Sections.size(); ++s) {
    const TRegisterLines lines = AGathered.Lines(s);
    TPPPDevice device;
    TSectionSkip refusal;
    TRegisterKeySet defaulted = 0;
    TReadCollision collision;
    if (!device.ReadFromSection(lines, &refusal, &defaulted)) {
      if (verdicts) verdicts->Skipped(s, refusal, TRegisterHolders::kNone, lines, 0);
    } else if (FindReadCollision(device, holders, collision)) {
      refusal.Reason = collision.Reason;
      if (verdicts) verdicts->Skipped(s, refusal, collision.Holder, lines, defaulted);
    } else {
      devices.push_back(std::move(device));
      holders.AddNext();
      if (verdicts) verdicts->Accepted(s, devices.back(), lines, defaulted);
    }
  }
  return devices;
}

}  // namespace

void TPPPServiceSettings::ReadFromFile(const String& AFileName) { ReadFromFile(AFileName, nullptr); }

void TPPPServiceSettings::ReadFromFile(const String& AFileName, TSettingsReadObserver* AObserver) {
  FDevices.clear();
  platform::TFileChunks file;
  TFileSource source(file);
  ReadFromSource(file.Open(AFileName) ? &source : nullptr, kChunkSize, AObserver);
}

void TPPPServiceSettings::ReadFromSource(TByteSource* ASource, size_t AChunkSize, TSettingsReadObserver* AObserver) {
  FDevices.clear();
  // The storage of a read is its own and goes with it: the service and the
  // configuring program read once per process.
  TGathered gathered(AObserver != nullptr);
  if (ASource != nullptr) Gather(*ASource, AChunkSize, gathered);
  TServiceValues values;
  const TKeySet defaulted = TakeServiceValues(gathered, values);
  FValues = std::move(values);
  FDevices = Accept(gathered, defaulted, AObserver);
}
