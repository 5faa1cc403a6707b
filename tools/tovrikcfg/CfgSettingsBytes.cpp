#include "CfgSettingsBytes.h"

#include "settings/TextLines.h"
#include "settings/PPPServiceSettings.h"

namespace {

// The pieces the service's read takes from its file at most.
const size_t kChunkSize = 8 * 1024;

}  // namespace

void ReadSettingsFromBytes(const std::string* ABytes, TPPPServiceSettings& ASettings,
                           TSettingsReadObserver* AObserver) {
  if (ABytes == nullptr) return ASettings.ReadFromSource(nullptr, kChunkSize, AObserver);
  TMemoryByteSource source(*ABytes, kChunkSize);
  ASettings.ReadFromSource(&source, kChunkSize, AObserver);
}
