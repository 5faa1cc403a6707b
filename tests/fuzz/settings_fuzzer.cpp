// Arbitrary bytes as a settings file: reading must never fail or crash, and
// what was read must survive a save and a second read unchanged (for texts
// that the file's syntax can carry: no blanks at the edges, no line breaks).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/ByteSource.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ReferenceRead.h"
#include "settings/SettingsReadObserver.h"
#include "support/ScratchFolder.h"

namespace {

const TScratchFolder& Scratch() {
  // Memory-backed when possible: every save flushes to disk, which would
  // otherwise be most of the time of a run. The process number keeps the jobs
  // of a parallel run apart.
  static const TScratchFolder folder(
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path(),
      "settings_fuzzer." + std::to_string(getpid()));
  return folder;
}

bool Carried(const String& text) {
  if (!text.empty() && (text.front() <= 32 || text.back() <= 32)) return false;
  return text.find_first_of(u"\r\n") == String::npos;
}

bool AllCarried(const TPPPServiceSettings& s) {
  if (!Carried(s.LogFile())) return false;
  for (const TPPPDevice& d : s.Devices())
    if (!Carried(d.IP) || !Carried(d.IPKKT) || !Carried(d.DNS)) return false;
  return true;
}

// Collects the accepted registers, to be compared with the quiet read.
class Collector : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String&, const TPPPDevice& Device) override { accepted.push_back(Device); }
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override {
    if (Skip.Reason == TSkipReason::MissingKey && Skip.Key.empty()) abort();
  }
  std::vector<TPPPDevice> accepted;
};

// Every call of a read as text, to compare the streaming read with the reference.
class Recorder : public TSettingsReadObserver {
 public:
  void SectionAccepted(const String& Section, const TPPPDevice& D) override {
    lines.push_back(u"+" + Section + u"|" + AsciiToString(D.ToJsonString()));
  }
  void SectionSkipped(const String& Section, const TSectionSkip& Skip) override {
    lines.push_back(u"-" + Section + u"|" + IntToString(static_cast<int>(Skip.Reason)) + u"|" + Skip.Key + u"|" +
                    Skip.OtherSection);
  }
  void ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) override {
    lines.push_back(u"d" + Section + u"|" + Key + u"|" + Text + (HasValue ? u"|=" : u"|"));
  }
  void SectionRepeated(const String& Section, size_t Occurrences) override {
    lines.push_back(u"r" + Section + u"|" + IntToString(static_cast<long long>(Occurrences)));
  }
  std::vector<String> lines;
};

class Pieces : public TByteSource {
 public:
  Pieces(const std::string& Bytes, size_t Piece) : FBytes(Bytes), FPiece(Piece) {}
  size_t Read(char* Buffer, size_t Size) override {
    size_t n = FBytes.size() - FAt;
    if (n > Size) n = Size;
    if (n > FPiece) n = FPiece;
    FBytes.copy(Buffer, n, FAt);
    FAt += n;
    return n;
  }

 private:
  const std::string& FBytes;
  size_t FPiece;
  size_t FAt = 0;
};

// The streaming read, in pieces of a size the input chooses, must agree in
// everything with the whole-file read of the INI object.
void CompareWithReference(const std::string& bytes, const TPPPServiceSettings& read) {
  Recorder expected, told;
  const TReferenceRead reference = ReferenceRead(&bytes, &expected);
  if (read.Log() != reference.Log || read.LogFile() != reference.LogFile ||
      read.AddFirewallRule() != reference.AddFirewallRule || read.LogMaxSizeMB() != reference.LogMaxSizeMB ||
      read.LogMaxFiles() != reference.LogMaxFiles || read.Devices() != reference.Devices)
    abort();
  const size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 13;
  Pieces source(bytes, piece);
  TPPPServiceSettings streamed;
  streamed.ReadFromSource(&source, piece, &told);
  if (streamed.Devices() != reference.Devices || told.lines != expected.lines) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = Scratch().Path("tovriksvc.ini");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const String name = file.u16string();

  TPPPServiceSettings first;
  first.ReadFromFile(name);
  CompareWithReference(std::string(reinterpret_cast<const char*>(data), size), first);
  Collector collector;
  TPPPServiceSettings observed;
  observed.ReadFromFile(name, &collector);
  if (observed.Devices() != first.Devices() || collector.accepted != first.Devices()) abort();
  for (const TPPPDevice& d : first.Devices())
    if (d.ToJsonString().empty()) abort();

  // Saved over the same file, so that its encoding is kept.
  first.SaveToFile(name);
  TPPPServiceSettings second;
  second.ReadFromFile(name);
  if (AllCarried(first)) {
    if (second.Log() != first.Log() || second.LogFile() != first.LogFile() ||
        second.AddFirewallRule() != first.AddFirewallRule() || second.LogMaxSizeMB() != first.LogMaxSizeMB() ||
        second.LogMaxFiles() != first.LogMaxFiles() || second.Devices() != first.Devices())
      abort();
  }
  return 0;
}
