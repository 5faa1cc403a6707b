#pragma once
// Settings file bytes from memory for the streaming read, handed over at most
// Piece bytes at a time, so that a test chooses where the pieces split.
#include <algorithm>
#include <cstddef>
#include <string>

#include "settings/ByteSource.h"

class TMemorySource : public TByteSource {
 public:
  TMemorySource(const std::string& Bytes, size_t Piece) : FBytes(Bytes), FPiece(Piece == 0 ? 1 : Piece) {}
  size_t Read(char* Buffer, size_t Size) override {
    const size_t n = std::min({Size, FPiece, FBytes.size() - FAt});
    std::copy_n(FBytes.data() + FAt, n, Buffer);
    FAt += n;
    return n;
  }
  size_t SizeHint() const override { return FBytes.size(); }

 private:
  const std::string& FBytes;
  size_t FPiece;
  size_t FAt = 0;
};
