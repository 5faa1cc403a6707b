/*
 * Splits a log's bytes into lines. Next looks for a line break in the current piece; if there is
 * none, it saves the tail through Keep and has Fill load the following piece over it. A line found
 * whole is a view into that piece, a line spanning pieces a view of FLine, so the next call can
 * overwrite either.
 */
#include "LogLineReader.h"

#include <algorithm>
#include <cstring>

TLogLineReader::TLogLineReader(const TLogBytes& ALog, uint64_t AFrom)
    : FLog(ALog), FOffset(AFrom), FEnd(ALog.Size()), FPiece(kPiece) {}

bool TLogLineReader::Fill() {
  if (FOffset >= FEnd) return false;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, FEnd - FOffset));
  FFilled = FLog.ReadAt(FOffset, FPiece.data(), want);
  FBegin = 0;
  FOffset += FFilled;
  // Ends the reading, so that a later Fill doesn't ask again.
  if (FFilled == 0) FOffset = FEnd;  // the file shrank: what is left is gone
  return FFilled != 0;
}

void TLogLineReader::Keep(const char* AFrom, size_t ACount) {
  FLine.append(AFrom, std::min(ACount, kMaxLine - FLine.size()));
}

bool TLogLineReader::Next(std::string_view& ALine) {
  if (!FInLine) FLine.clear();
  for (;;) {
    const char* begin = FPiece.data() + FBegin;
    const size_t left = FFilled - FBegin;
    const char* end = left == 0 ? nullptr : static_cast<const char*>(std::memchr(begin, '\n', left));
    if (end != nullptr) {
      const size_t length = static_cast<size_t>(end - begin);
      FBegin += length + 1;
      if (FInLine) {
        Keep(begin, length);
        ALine = FLine;
      } else {
        ALine = std::string_view(begin, std::min(length, kMaxLine));
      }
      FInLine = false;
      if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
      return true;
    }
    // Must come before Fill, which overwrites the piece.
    Keep(begin, left);
    // A piece used up exactly at a line break leaves nothing, so no empty extra line appears at
    // the end.
    FInLine = FInLine || left != 0;
    FBegin = FFilled;
    if (!Fill()) {
      // A last line without its line break.
      if (!FInLine) return false;
      FInLine = false;
      ALine = FLine;
      if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
      return true;
    }
  }
}
