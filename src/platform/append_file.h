#pragma once
// A file kept open for appending: opened always (created when missing),
// shared with other openers for reading and for removing or renaming it (not
// for writing), written at its end.
#include <cstdint>
#include <string>

#include "platform/text.h"

namespace platform {

class TAppendFile {
 public:
  TAppendFile() = default;
  ~TAppendFile() { Close(); }
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // Opens (or creates) the file and moves to its end; false when it cannot be
  // opened (missing folder, a folder of that name, held by another process).
  bool Open(const String& AFileName);
  // True when the last Open failed because another opener holds the file in a
  // way that keeps this one out (only Windows has such share modes).
  bool Held() const { return FHeld; }
  bool IsOpen() const { return FHandle != kInvalid; }
  // One write call of all bytes at the end. Returns how many were written:
  // fewer than all means the write failed (a full disk, a lost network share).
  // Threads may write at once: each write lands whole, after the others.
  size_t Write(const char* AData, size_t ASize);
  size_t Write(const std::string& ABytes) { return Write(ABytes.data(), ABytes.size()); }
  // Size in bytes; 0 when no file is open.
  int64_t Size() const;
  // False when the open file is no longer the one found under fileName: it
  // was removed (or waits to be), renamed, or another file took the name;
  // the file may then be closed. True when it still is, and when that cannot
  // be told. On Windows the file is closed and opened again on the way (see
  // there); the write position stays at the end.
  bool IsStillNamed(const String& AFileName);
  void Close();

 private:
  // Windows: the HANDLE (INVALID_HANDLE_VALUE is -1); POSIX: the descriptor.
  static constexpr intptr_t kInvalid = -1;
  // The system's part of Open and Write, the simulated faults being portable:
  // the file opened or created, at its end, or kInvalid with AHeld set when
  // another opener keeps it out; the bytes written at the end, how many.
  static intptr_t OpenAtEnd(const String& AFileName, bool& AHeld);
  size_t WriteAtEnd(const char* AData, size_t ASize);

  intptr_t FHandle = kInvalid;
  bool FHeld = false;
};

// Test seam: every write of every AppendFile fails, as on a full disk, until
// set back to None: Nothing writes no byte, Short the first half of them.
enum class TAppendFault { None, Nothing, Short };
void SimulateAppendFault(TAppendFault AFault);
// Writes the simulated fault has failed since it was last set.
long long SimulatedAppendFailures();
// Test seam: the next ACount opens of any AppendFile fail as if another
// process held the file; 0 ends it. SimulatedHoldsLeft tells how many are left.
void SimulateHeldOpens(long long ACount);
long long SimulatedHoldsLeft();
// Opens that have failed as held so far, simulated or real: a test learns from
// it that a writer is waiting for a holder.
long long HeldOpens();

}  // namespace platform
