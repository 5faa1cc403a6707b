#pragma once
// The lines of a settings file from its bytes handed over piece by piece, in
// any pieces: the encoding is told by the first bytes as DetectEncoding does,
// and each line is decoded as the whole file would have been, into one buffer
// reused from line to line.
#include <string>
#include <string_view>

#include "platform/text.h"
#include "settings/TextEncoding.h"

class TLineSink {
 public:
  virtual ~TLineSink() = default;
  // A line without its line break; the view lasts until the next call.
  virtual void Line(std::u16string_view AText) = 0;
};

// The lines of an already decoded text, broken as TTextLines breaks them.
void SplitLines(std::u16string_view AText, TLineSink& ASink);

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
  String FLine;        // the current line decoded
  int FOddByte = -1;   // UTF-16: the first byte of a code unit not yet complete
};
