/*
 * Gives random access to the bytes of a log, either from a file opened by OpenLogFile, which
 * returns null when Open reports false, or from a string in memory.
 */
#include "LogBytes.h"

#include <algorithm>
#include <cstring>

namespace {

class TFileLogBytes : public TLogBytes {
 public:
  bool Open(const String& APath) { return FFile.Open(APath); }
  uint64_t Size() const override { return FFile.Size(); }
  size_t ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const override {
    return FFile.ReadAt(AOffset, ABuffer, ASize);
  }

 private:
  platform::TPositionedFile FFile;
};

}  // namespace

size_t TStringLogBytes::ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const {
  // Keeps the subtraction below from wrapping around. With 10 bytes, a read of 5 at offset 8
  // copies 2, and one at offset 10 returns 0.
  if (AOffset >= FBytes.size()) return 0;
  const size_t n = std::min<uint64_t>(ASize, FBytes.size() - AOffset);
  std::memcpy(ABuffer, FBytes.data() + AOffset, n);
  return n;
}

std::unique_ptr<TLogBytes> OpenLogFile(const String& APath) {
  auto file = std::make_unique<TFileLogBytes>();
  if (!file->Open(APath)) return nullptr;
  return file;
}
