#pragma once
// From a settings file's bytes to its lines: where the bytes come from, the
// encoding told by the byte-order mark alone (a file without one is text in
// the active ANSI code page, UTF-8 without a mark too), and the lines cut from
// bytes handed over in any pieces, each decoded as the whole file would be.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

// Where a streaming read takes its bytes from: a file, or memory in a test.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Up to Size next bytes into Buffer; 0 at the end.
  virtual size_t Read(char* ABuffer, size_t ASize) = 0;
  // The number of bytes expected in all, when known, else 0: only a guess
  // for sizing lists, never a limit.
  virtual size_t SizeHint() const { return 0; }
};

// Bytes already in memory, handed over at most APiece at a time (a test
// chooses where the pieces split). The bytes must outlive the source.
class TMemoryByteSource : public TByteSource {
 public:
  TMemoryByteSource(const std::string& ABytes, size_t APiece) : FBytes(ABytes), FPiece(APiece == 0 ? 1 : APiece) {}
  size_t Read(char* ABuffer, size_t ASize) override {
    const size_t n = std::min({ASize, FPiece, FBytes.size() - FAt});
    std::copy_n(FBytes.data() + FAt, n, ABuffer);
    FAt += n;
    return n;
  }
  size_t SizeHint() const override { return FBytes.size(); }

 private:
  const std::string& FBytes;
  size_t FPiece;
  size_t FAt = 0;
};

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding that the file's first bytes announce.
TTextEncoding DetectEncoding(const std::string& ABytes);
// The text of a file's bytes, without the mark. Never fails: bytes that do not
// decode become U+FFFD (or what the code page makes of them).
String DecodeText(const std::string& ABytes, TTextEncoding AEncoding);
// The bytes of a file in Encoding, starting with its mark (none for ANSI).
std::string EncodeText(const String& AText, TTextEncoding AEncoding);

// True for the characters that end a line: CR and LF, alone or as CR LF.
inline bool IsIniLineBreak(char16_t AC) { return AC == u'\r' || AC == u'\n'; }

class TLineSink {
 public:
  virtual ~TLineSink() = default;
  // A line without its line break; the view lasts until the next call.
  virtual void Line(std::u16string_view AText) = 0;
};

// The lines of an already decoded text, broken as TTextLines breaks them:
// every CR and every LF ends a line.
void SplitLines(std::u16string_view AText, TLineSink& ASink);

// The lines of a file's bytes, into one buffer reused from line to line.
class TTextLines {
 public:
  explicit TTextLines(TLineSink& ASink) : FSink(ASink) {}

  void Feed(const char* AData, size_t ASize);
  // The end of the file: the last line, also when no line break ends it.
  void Finish();

 private:
  void Detect();
  void FeedDetected(const char* AData, size_t ASize);
  void FeedBytes(const char* AData, size_t ASize);
  void FeedUtf16(const char* AData, size_t ASize);
  void EndByteLine();
  void EndLine();

  TLineSink& FSink;
  std::string FHead;  // the first bytes, until they tell the encoding
  bool FDetected = false;
  TTextEncoding FEncoding = TTextEncoding::Ansi;
  std::string FBytes;  // ANSI and UTF-8: the current line's bytes
  String FLine;        // the current line decoded (ASCII: its first units)
  int FOddByte = -1;   // UTF-16: the first byte of a code unit not yet complete
};
