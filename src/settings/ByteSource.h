#pragma once
// Where a streaming read takes its bytes from: a file, or memory in a test.
#include <cstddef>

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Up to Size next bytes into Buffer; 0 at the end.
  virtual size_t Read(char* ABuffer, size_t ASize) = 0;
  // The number of bytes expected in all, when known, else 0: only a guess
  // for sizing lists, never a limit.
  virtual size_t SizeHint() const { return 0; }
};
