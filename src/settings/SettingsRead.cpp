// The service's read of its settings file: the bytes in pieces, the lines by
// the rules of TIniReader, the values by the rules of RegisterValues and
// ServiceValues, then each register section checked against those accepted
// before it. Nothing of the file is held whole.
#include <iterator>
#include <optional>
#include <string>

#include "platform/file_chunks.h"
#include "settings/ByteSource.h"
#include "settings/GatheredSections.h"
#include "settings/IniReader.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ReadCollision.h"
#include "settings/RegisterHolders.h"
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

void Gather(TByteSource& ASource, size_t AChunkSize, TGatheredSections& AGathered) {
  AGathered.Expect(ASource.SizeHint());
  TIniReader reader(AGathered.Table(), AGathered);
  TTextLines lines(reader);
  char chunk[kChunkSize];
  const size_t piece = AChunkSize == 0 ? 1 : AChunkSize < kChunkSize ? AChunkSize : kChunkSize;
  while (const size_t n = ASource.Read(chunk, piece)) lines.Feed(chunk, n);
  lines.Finish();
}

// Why a section is no register: its name, or the first register key missing.
bool Refused(const TGatheredSections::TSection& ASection, TSectionSkip& ARefusal) {
  if (ASection.Kind != TGatheredSections::TKind::Register) {
    ARefusal.Reason = TSkipReason::NotRegisterSection;
    return true;
  }
  const TRegisterKey* missing = FirstMissingKey(ASection.Present);
  if (missing == nullptr) return false;
  ARefusal.Reason = TSkipReason::MissingKey;
  ARefusal.Key = missing->Name;
  return true;
}

// Tells an observer, section by section, what became of it: the verdict, then
// the warnings of a program that checks the file (a repeated section, the
// values taken as their defaults).
class TVerdicts {
 public:
  TVerdicts(const TGatheredSections& AGathered, TSettingsReadObserver& AObserver)
      : FGathered(AGathered), FObserver(AObserver) {}

  void Accepted(uint32_t ASection, const TPPPDevice& ADevice) {
    FHolders.push_back(ASection);
    FObserver.SectionAccepted(Name(ASection), ADevice);
    Warn(ASection, true);
  }
  void Skipped(uint32_t ASection, TSectionSkip ASkip, uint32_t AHolder) {
    if (AHolder < FHolders.size()) ASkip.OtherSection = Name(FHolders[AHolder]);
    FObserver.SectionSkipped(Name(ASection), ASkip);
    // A section refused by its name or a missing key was not read as a register.
    Warn(ASection, ASkip.Reason != TSkipReason::NotRegisterSection && ASkip.Reason != TSkipReason::MissingKey);
  }

 private:
  const String& Name(uint32_t ASection) const { return FGathered.Table().Name(ASection); }
  void Warn(uint32_t ASection, bool AReadAsRegister) {
    const uint32_t occurrences = FGathered.Table().Occurrences(ASection);
    if (occurrences > 1) FObserver.SectionRepeated(Name(ASection), occurrences);
    size_t keys = 0;
    if (AReadAsRegister)
      keys = std::size(kRegisterKeys);
    else if (FGathered.Sections()[ASection].Kind == TGatheredSections::TKind::Settings)
      keys = std::size(kServiceKeys);
    for (size_t key = 0; key < keys; ++key)
      if (const TDefaultedValue* value = FGathered.Defaulted(ASection, key))
        FObserver.ValueDefaulted(Name(ASection), value->Key, value->Text, value->HasValue);
  }

  const TGatheredSections& FGathered;
  TSettingsReadObserver& FObserver;
  std::vector<uint32_t> FHolders;  // the section of each accepted register
};

// The register sections that pass, in file order. The accepted records move
// to the front of the gathered ones, which then become the list: no record
// is copied.
std::vector<TPPPDevice> Accept(TGatheredSections& AGathered, TSettingsReadObserver* AObserver) {
  std::vector<TPPPDevice>& devices = AGathered.Devices();
  TRegisterHolders holders(devices, devices.size());
  std::optional<TVerdicts> verdicts;
  if (AObserver != nullptr) verdicts.emplace(AGathered, *AObserver);
  uint32_t accepted = 0;
  for (uint32_t s = 0; s < AGathered.Sections().size(); ++s) {
    const TGatheredSections::TSection& section = AGathered.Sections()[s];
    TSectionSkip refusal;
    TReadCollision collision;
    if (Refused(section, refusal)) {
      if (verdicts) verdicts->Skipped(s, refusal, TRegisterHolders::kNone);
    } else if (FindReadCollision(devices[section.Device], holders, collision)) {
      refusal.Reason = collision.Reason;
      if (verdicts) verdicts->Skipped(s, refusal, collision.Holder);
    } else {
      if (section.Device != accepted) devices[accepted] = std::move(devices[section.Device]);
      holders.AddNext();
      if (verdicts) verdicts->Accepted(s, devices[accepted]);
      ++accepted;
    }
  }
  devices.resize(accepted);
  return std::move(devices);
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
  TGatheredSections gathered(AObserver != nullptr);
  if (ASource != nullptr) Gather(*ASource, AChunkSize, gathered);
  FValues = std::move(gathered.Values());
  FDevices = Accept(gathered, AObserver);
}
