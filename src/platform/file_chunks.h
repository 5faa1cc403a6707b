#pragma once
// A file read piece by piece into the caller's buffer, so that a reader never
// holds more of it than one piece.
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform {

class TFileChunks {
 public:
  TFileChunks() = default;
  TFileChunks(const TFileChunks&) = delete;
  TFileChunks& operator=(const TFileChunks&) = delete;
  ~TFileChunks();

  // False when the file (or its folder) does not exist; raises EFileError with
  // the system's reason for anything else, as ReadWholeFile does.
  bool Open(const String& APath);
  // Up to ASize next bytes into ABuffer; 0 at the end. Raises EFileError (a
  // folder fails here on POSIX).
  size_t Read(char* ABuffer, size_t ASize);
  // The file's size as it was when opened (0 when the system does not tell).
  size_t Size() const { return FSize; }

 private:
  String FPath;
  intptr_t FHandle = -1;
  size_t FSize = 0;
};

}  // namespace platform
