#pragma once
// A file read at any position the reader chooses, piece by piece into the
// caller's buffer: the way to read a log backwards from its end without ever
// holding more of it than one piece. Others may go on writing, renaming or
// deleting the file while it is open.
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform {

class TPositionedFile {
 public:
  TPositionedFile() = default;
  TPositionedFile(const TPositionedFile&) = delete;
  TPositionedFile& operator=(const TPositionedFile&) = delete;
  ~TPositionedFile();

  // False when the file (or its folder) does not exist; raises EFileError with
  // the system's reason for anything else, a folder of that name included.
  bool Open(const String& APath);
  // The file's size now (it grows while the service writes).
  uint64_t Size() const;
  // Up to ASize bytes from AOffset into ABuffer; fewer only at the end of the file.
  size_t ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const;

 private:
  String FPath;
  intptr_t FHandle = -1;
};

}  // namespace platform
