#include "settings/PPPServiceSettings.h"

#include <string>

#include "platform/file_chunks.h"
#include "platform/file_io.h"
#include "settings/ByteSource.h"
#include "settings/GatheredSections.h"
#include "settings/IniFile.h"
#include "settings/PositionIndex.h"
#include "settings/RegisterKeys.h"
#include "settings/SettingsReadObserver.h"
#include "settings/TextLines.h"

namespace {

const String kSettings = settings_key::Section;
// On the stack, whose pages are already in use: a read touches no fresh page
// for its buffer, and the system is still asked for a file only a few times.
const size_t kChunkSize = 8 * 1024;

class TFileSource : public TByteSource {
 public:
  explicit TFileSource(platform::TFileChunks& File) : FFile(File) {}
  size_t Read(char* Buffer, size_t Size) override { return FFile.Read(Buffer, Size); }
  size_t SizeHint() const override { return FFile.Size(); }

 private:
  platform::TFileChunks& FFile;
};

// After each verdict, the warnings of a program that checks the file: a
// repeated section, then the values taken as their defaults.
void Warn(const TGatheredSections& Gathered, size_t Index, bool ReadAsRegister, TSettingsReadObserver& Observer) {
  const TGatheredSections::TSection& section = Gathered.Sections()[Index];
  if (section.Occurrences > 1) Observer.SectionRepeated(section.Name, section.Occurrences);
  int first = 0, last = 0;
  if (ReadAsRegister)
    last = TGatheredSections::LogSlot;
  else if (section.Kind == TGatheredSections::TKind::Settings)
    first = TGatheredSections::LogSlot, last = TGatheredSections::SlotCount;
  for (int slot = first; slot < last; ++slot)
    if (const TDefaultedValue* value = Gathered.Defaulted(Index, slot))
      Observer.ValueDefaulted(section.Name, value->Key, value->Text, value->HasValue);
}

// Why a section is no register: its name, or the first register key missing.
bool Refused(const TGatheredSections::TSection& Section, TSectionSkip& Refusal) {
  if (Section.Kind != TGatheredSections::TKind::Register) {
    Refusal.Reason = TSkipReason::NotRegisterSection;
    return true;
  }
  for (int slot = 0; slot < TGatheredSections::LogSlot; ++slot)
    if ((Section.Present & (1u << slot)) == 0) {
      Refusal.Reason = TSkipReason::MissingKey;
      Refusal.Key = register_key::All[slot];
      return true;
    }
  return false;
}

}  // namespace

TPPPServiceSettings::TPPPServiceSettings() = default;
TPPPServiceSettings::~TPPPServiceSettings() = default;

void TPPPServiceSettings::ReadFromFile(const String& AFileName) { ReadFromFile(AFileName, nullptr); }

void TPPPServiceSettings::ReadFromFile(const String& AFileName, TSettingsReadObserver* AObserver) {
  FDevices.clear();
  platform::TFileChunks file;
  TFileSource source(file);
  ReadFromSource(file.Open(AFileName) ? &source : nullptr, kChunkSize, AObserver);
}

void TPPPServiceSettings::ReadFromSource(TByteSource* Source, size_t ChunkSize, TSettingsReadObserver* AObserver) {
  FDevices.clear();
  // The storage of a read is its own and goes with it: the service and the
  // configuring program read once per process.
  TGatheredSections gathered(AObserver != nullptr);
  if (Source != nullptr) {
    gathered.Expect(Source->SizeHint());
    TTextLines lines(gathered);
    char chunk[kChunkSize];
    const size_t piece = ChunkSize == 0 ? 1 : ChunkSize < kChunkSize ? ChunkSize : kChunkSize;
    while (const size_t n = Source->Read(chunk, piece)) lines.Feed(chunk, n);
    lines.Finish();
  }
  FLog = gathered.Log();
  FLogFile = std::move(gathered.LogFile());
  FAddFirewallRule = gathered.AddFirewallRule();
  FLogMaxSizeMB = gathered.LogMaxSizeMB();
  FLogMaxFiles = gathered.LogMaxFiles();

  // The collision tests below are those of ComNumberExists, TCPPortExists,
  // IPExists and IPKKTExists, answered from indexes of the registers accepted
  // so far, so that a large file does not cost the square of its length. As
  // no address occurs twice among the accepted registers, one index of
  // addresses serves both IP and IPKKT (entry = 2 * position + 1 for IPKKT).
  // The accepted records move to the front of the gathered ones, which then
  // become the list: no record is copied.
  const std::vector<TGatheredSections::TSection>& sections = gathered.Sections();
  std::vector<TPPPDevice>& devices = gathered.Devices();
  TPositionIndex comNumbers(devices.size()), tcpPorts(devices.size()), addresses(2 * devices.size());
  std::vector<uint32_t> owners;  // section of each accepted register, for the observer only
  uint32_t accepted = 0;

  for (size_t s = 0; s < sections.size(); ++s) {
    const TGatheredSections::TSection& section = sections[s];
    TSectionSkip refusal;
    if (Refused(section, refusal)) {
      if (AObserver == nullptr) continue;
      AObserver->SectionSkipped(section.Name, refusal);
      Warn(gathered, s, refusal.Reason != TSkipReason::NotRegisterSection && refusal.Reason != TSkipReason::MissingKey,
           *AObserver);
      continue;
    }
    TPPPDevice& device = devices[section.Device];
    auto skip = [&](TSkipReason reason, uint32_t owner) {
      if (AObserver == nullptr) return;
      TSectionSkip told;
      told.Reason = reason;
      if (owner < owners.size()) told.OtherSection = sections[owners[owner]].Name;
      AObserver->SectionSkipped(section.Name, told);
      Warn(gathered, s, true, *AObserver);
    };
    const auto none = TPositionIndex::kNone;
    const uint32_t com = comNumbers.Find(TPositionIndex::HashOf(device.ComNumber),
                                         [&](uint32_t i) { return devices[i].ComNumber == device.ComNumber; });
    if (com != none) {
      skip(TSkipReason::ComNumberUsed, com);
      continue;
    }
    const uint32_t tcp = tcpPorts.Find(TPositionIndex::HashOf(device.TCPPort),
                                       [&](uint32_t i) { return devices[i].TCPPort == device.TCPPort; });
    if (tcp != none) {
      skip(TSkipReason::TCPPortUsed, tcp);
      continue;
    }
    auto address = [&](const String& text) {
      return addresses.Find(TPositionIndex::HashOf(text), [&](uint32_t e) {
        const TPPPDevice& owner = devices[e / 2];
        return (e % 2 != 0 ? owner.IPKKT : owner.IP) == text;
      });
    };
    const uint32_t ip = address(device.IP), ipkkt = address(device.IPKKT);
    if (ip != none && ip % 2 == 0) {
      skip(TSkipReason::IPUsedAsIP, ip / 2);
      continue;
    }
    if (ipkkt != none && ipkkt % 2 != 0) {
      skip(TSkipReason::IPKKTUsedAsIPKKT, ipkkt / 2);
      continue;
    }
    if (ipkkt != none && ipkkt % 2 == 0) {
      skip(TSkipReason::IPKKTUsedAsIP, ipkkt / 2);
      continue;
    }
    if (ip != none && ip % 2 != 0) {
      skip(TSkipReason::IPUsedAsIPKKT, ip / 2);
      continue;
    }
    if (device.IP == device.IPKKT) {
      skip(TSkipReason::IPEqualsIPKKT, none);
      continue;
    }
    const uint32_t index = accepted++;
    if (section.Device != index) devices[index] = std::move(device);
    const TPPPDevice& added = devices[index];
    comNumbers.Add(TPositionIndex::HashOf(added.ComNumber), index);
    tcpPorts.Add(TPositionIndex::HashOf(added.TCPPort), index);
    addresses.Add(TPositionIndex::HashOf(added.IP), 2 * index);
    addresses.Add(TPositionIndex::HashOf(added.IPKKT), 2 * index + 1);
    if (AObserver != nullptr) {
      owners.push_back(static_cast<uint32_t>(s));
      AObserver->SectionAccepted(section.Name, added);
      Warn(gathered, s, true, *AObserver);
    }
  }
  devices.resize(accepted);
  FDevices = std::move(devices);
}

void TPPPServiceSettings::SaveToFile(const String& AFileName) const {
  TIniFile ini;
  {
    // Of the old file only its encoding matters; an unreadable one stops the save.
    std::string old;
    if (platform::ReadWholeFile(AFileName, old)) ini.SetEncoding(DetectEncoding(old));
  }
  ini.WriteBool(kSettings, settings_key::Log, FLog);
  ini.WriteString(kSettings, settings_key::LogFile, FLogFile);
  ini.WriteBool(kSettings, settings_key::AddFirewallRule, FAddFirewallRule);
  ini.WriteInteger(kSettings, settings_key::LogMaxSizeMB, FLogMaxSizeMB);
  ini.WriteInteger(kSettings, settings_key::LogMaxFiles, FLogMaxFiles);
  for (const TPPPDevice& device : FDevices) device.SaveToSection(ini, u"COM" + IntToString(device.ComNumber));
  platform::ReplaceWholeFile(AFileName, ini.SaveToBytes());
}

int32_t TPPPServiceSettings::GetTCPPortByComNumber(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return device.TCPPort;
  return -1;
}

bool TPPPServiceSettings::ComNumberExists(int32_t AComNumber) const {
  for (const TPPPDevice& device : FDevices)
    if (device.ComNumber == AComNumber) return true;
  return false;
}

bool TPPPServiceSettings::TCPPortExists(int32_t ATCPPort) const {
  for (const TPPPDevice& device : FDevices)
    if (device.TCPPort == ATCPPort) return true;
  return false;
}

bool TPPPServiceSettings::SocksPortExists(int32_t ASocksPort) const {
  for (const TPPPDevice& device : FDevices)
    if (device.SocksPort == ASocksPort) return true;
  return false;
}

bool TPPPServiceSettings::IPExists(const String& AIP) const {
  for (const TPPPDevice& device : FDevices)
    if (device.IP == AIP) return true;
  return false;
}

bool TPPPServiceSettings::IPKKTExists(const String& AIPKKT) const {
  for (const TPPPDevice& device : FDevices)
    if (device.IPKKT == AIPKKT) return true;
  return false;
}
