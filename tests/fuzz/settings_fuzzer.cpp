// Arbitrary bytes as a settings file: reading must never fail or crash, and
// what was read must survive a save and a second read unchanged (for texts
// that the file's syntax can carry: no blanks at the edges, no line breaks).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/PPPServiceSettings.h"
#include "settings/SettingsReadObserver.h"
#include "support/ReadComparison.h"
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

// The streaming read, in pieces of a size the input chooses, must agree in
// everything with the reference read.
void CompareWithReference(const std::string& bytes) {
  const size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 13;
  if (!DifferenceFromReference(bytes, piece, false).empty() || !DifferenceFromReference(bytes, piece, true).empty())
    abort();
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
  CompareWithReference(std::string(reinterpret_cast<const char*>(data), size));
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
    if (second.Values() != first.Values() || second.Devices() != first.Devices()) abort();
  }
  return 0;
}
