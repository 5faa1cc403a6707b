#include "LogBytes.h"

#include <algorithm>
#include <cstring>

namespace {

class TFileLogBytes : public TLogBytes {
 public:
  bool Open(const String& Path) { return FFile.Open(Path); }
  uint64_t Size() const override { return FFile.Size(); }
  size_t ReadAt(uint64_t Offset, char* Buffer, size_t Size) const override {
    return FFile.ReadAt(Offset, Buffer, Size);
  }

 private:
  platform::TPositionedFile FFile;
};

}  // namespace

size_t TStringLogBytes::ReadAt(uint64_t Offset, char* Buffer, size_t Size) const {
  if (Offset >= FBytes.size()) return 0;
  const size_t n = std::min<uint64_t>(Size, FBytes.size() - Offset);
  std::memcpy(Buffer, FBytes.data() + Offset, n);
  return n;
}

std::unique_ptr<TLogBytes> OpenLogFile(const String& Path) {
  auto file = std::make_unique<TFileLogBytes>();
  if (!file->Open(Path)) return nullptr;
  return file;
}
