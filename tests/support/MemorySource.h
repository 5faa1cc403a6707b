#pragma once
// Settings file bytes from memory for the streaming read, handed over at most
// APiece bytes at a time, so that a test chooses where the pieces split.
#include <algorithm>
#include <cstddef>
#include <string>

#include "settings/TextLines.h"

class TMemorySource : public TByteSource {
 public:
  TMemorySource(const std::string& ABytes, size_t APiece) : FBytes(ABytes), FPiece(APiece == 0 ? 1 : APiece) {}
  size_t Read(char* ABuffer, size_t ASize) override {
    const size_t n = std::min({ASize, FPiece, FBytes.size() - FAt});
    std::copy_n(FBytes.data() + FAt, n, ABuffer);
    FAt += n;
    return n;
  }
  size_t SizeHint() const override { return FBytes.size(); }

 private:
  const std::string& FBytes;
  size_t FPiece;
  size_t FAt = 0;
};
