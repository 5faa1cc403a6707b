#pragma once
// The bytes of a log file, read at any position: the status command reads the
// service's log from its end and never holds more of it than a few pieces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/positioned_file.h"
#include "platform/text.h"

class TLogBytes {
 public:
  virtual ~TLogBytes() = default;
  virtual uint64_t Size() const = 0;
  // Up to Size bytes from Offset; fewer only at the end.
  virtual size_t ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const = 0;
};

// A log held in memory.
class TStringLogBytes : public TLogBytes {
 public:
  explicit TStringLogBytes(std::string ABytes) : FBytes(std::move(ABytes)) {}
  uint64_t Size() const override { return FBytes.size(); }
  size_t ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const override;

 private:
  std::string FBytes;
};

// A log file on disk; null when there is no such file. Raises EFileError with
// the system's reason when it exists but cannot be read.
std::unique_ptr<TLogBytes> OpenLogFile(const String& APath);
