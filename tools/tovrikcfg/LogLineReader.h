#pragma once
// The lines of a log from a position on, read forward in pieces. A line longer
// than the cap is cut there and the rest of it skipped, so no line, however
// long, makes the reader hold more than one piece and one capped line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LogBytes.h"

class TLogLineReader {
 public:
  static constexpr size_t kPiece = 64 * 1024;
  static constexpr size_t kMaxLine = 64 * 1024;

  // Reads from From up to the size the log has now: lines written meanwhile
  // belong to a later look.
  TLogLineReader(const TLogBytes& ALog, uint64_t AFrom);
  // The next line without its CR LF; valid until the next call. False at the end.
  bool Next(std::string_view& ALine);

 private:
  bool Fill();
  void Keep(const char* AFrom, size_t ACount);

  const TLogBytes& FLog;
  uint64_t FOffset;
  uint64_t FEnd;
  std::vector<char> FPiece;
  size_t FBegin = 0, FFilled = 0;  // the unread part of FPiece
  std::string FLine;               // a line that runs across pieces, capped
  bool FInLine = false;            // FLine holds the start of the current line
};
