#include "LogLineReader.h"

#include <algorithm>
#include <cstring>

TLogLineReader::TLogLineReader(const TLogBytes& Log, uint64_t From)
    : FLog(Log), FOffset(From), FEnd(Log.Size()), FPiece(kPiece) {}

bool TLogLineReader::Fill() {
  if (FOffset >= FEnd) return false;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, FEnd - FOffset));
  FFilled = FLog.ReadAt(FOffset, FPiece.data(), want);
  FBegin = 0;
  FOffset += FFilled;
  if (FFilled == 0) FOffset = FEnd;  // the file shrank: what is left is gone
  return FFilled != 0;
}

void TLogLineReader::Keep(const char* From, size_t Count) {
  FLine.append(From, std::min(Count, kMaxLine - FLine.size()));
}

bool TLogLineReader::Next(std::string_view& Line) {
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
        Line = FLine;
      } else {
        Line = std::string_view(begin, std::min(length, kMaxLine));
      }
      FInLine = false;
      if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
      return true;
    }
    Keep(begin, left);
    FInLine = FInLine || left != 0;
    FBegin = FFilled;
    if (!Fill()) {
      // A last line without its line break.
      if (!FInLine) return false;
      FInLine = false;
      Line = FLine;
      if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
      return true;
    }
  }
}
