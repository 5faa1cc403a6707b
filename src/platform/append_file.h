#pragma once
// A file kept open for appending: opened always (created when missing),
// shared with other openers for reading only, written at its end.
#include <cstdint>
#include <string>

#include "platform/text.h"

namespace platform {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (or creates) the file and moves to its end; false when it cannot be
  // opened (missing folder, a folder of that name, held by another process).
  bool Open(const String& fileName);
  bool IsOpen() const { return FHandle != kInvalid; }
  // One write call of all bytes at the end; the outcome is not reported.
  // Threads may write at once: each write lands whole, after the others.
  void Write(const char* data, size_t size);
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  // Size in bytes; 0 when no file is open.
  int64_t Size() const;
  void Close();

 private:
  // Windows: the HANDLE (INVALID_HANDLE_VALUE is -1); POSIX: the descriptor.
  static constexpr intptr_t kInvalid = -1;
  intptr_t FHandle = kInvalid;
};

}  // namespace platform
