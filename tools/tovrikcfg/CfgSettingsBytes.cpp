#include "CfgSettingsBytes.h"

#include <algorithm>

#include "settings/TextLines.h"
#include "settings/PPPServiceSettings.h"

namespace {

// The pieces the service's read takes from its file at most.
const size_t kChunkSize = 8 * 1024;

class TBytesSource : public TByteSource {
 public:
  explicit TBytesSource(const std::string& ABytes) : FBytes(ABytes) {}
  size_t Read(char* ABuffer, size_t ASize) override {
    const size_t n = std::min(ASize, FBytes.size() - FAt);
    std::copy_n(FBytes.data() + FAt, n, ABuffer);
    FAt += n;
    return n;
  }
  size_t SizeHint() const override { return FBytes.size(); }

 private:
  const std::string& FBytes;
  size_t FAt = 0;
};

}  // namespace

void ReadSettingsFromBytes(const std::string* ABytes, TPPPServiceSettings& ASettings,
                           TSettingsReadObserver* AObserver) {
  if (ABytes == nullptr) return ASettings.ReadFromSource(nullptr, kChunkSize, AObserver);
  TBytesSource source(*ABytes);
  ASettings.ReadFromSource(&source, kChunkSize, AObserver);
}
