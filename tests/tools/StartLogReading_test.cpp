// The service's log read as the status command reads it: from the end, in
// pieces, whatever the log's size and however long its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogBytes.h"
#include "LogLineReader.h"
#include "StartLog.h"
#include "StartLogOutcomes.h"
#include "support/ScratchFolder.h"

namespace {

const uint64_t kMiB = 1024 * 1024;

// Log lines as the service writes them, in the system's ANSI code page.
std::string Line(int AThread, const String& AText, int ASecond = 0) {
  char head[64];
  std::snprintf(head, sizeof head, "[16.12.2026 08:00:%.2d.000] [%.8d] [DEBUG] ", ASecond, AThread);
  return platform::ToAnsi(AsciiToString(head) + AText + u"\r\n");
}
std::string StartBanner() {
  const String rule(61, u'=');
  return Line(1, rule) + Line(1, u"  Запуск службы") + Line(1, rule) + Line(1, u"version 1.0.0.1");
}
std::string Register(int ACom, int AThread) {
  return Line(1, u"TPPPServiceV2 Starting varnok on COM" + IntToString(ACom)) + Line(AThread, u"Thread started");
}

// A log of Filler bytes made of one text over and over (a line, or no line
// break at all), then Tail; generated where it is read, so it may be far
// larger than memory. Counts what is read of it.
class TGeneratedLog : public TLogBytes {
 public:
  TGeneratedLog(std::string APattern, uint64_t AFiller, std::string ATail)
      : FPattern(std::move(APattern)), FFiller(AFiller), FTail(std::move(ATail)) {}
  uint64_t Size() const override { return FFiller + FTail.size(); }
  size_t ReadAt(uint64_t AOffset, char* ABuffer, size_t ASize) const override {
    size_t n = 0;
    for (; n < ASize && AOffset + n < this->Size(); ++n) {
      const uint64_t at = AOffset + n;
      ABuffer[n] = at < FFiller ? FPattern[at % FPattern.size()] : FTail[at - FFiller];
    }
    Read += n;
    Largest = std::max(Largest, ASize);
    return n;
  }
  mutable uint64_t Read = 0;
  mutable size_t Largest = 0;

 private:
  std::string FPattern;
  uint64_t FFiller;
  std::string FTail;
};

// Only the end of a log far larger than any read piece is read, however long
// the service has run before its last start, and its lines before the banner
// may be of any length.
TEST(StartLogReading, OnlyTheEndOfAHugeLogIsRead) {
  // The filler's last line ends where the tail begins.
  const std::string tail =
      "\r\n" + StartBanner() + Register(3, 20) + Register(4, 21) + Line(21, u"varnok run error -5", 7);
  const struct {
    const char* Name;
    std::string Filler;
  } cases[] = {
      {"lines of an earlier start", StartBanner() + Register(3, 9) + Line(9, u"varnok run error -1")},
      {"one line with no line break", "x"},
  };
  for (const auto& c : cases) {
    const TGeneratedLog log(c.Filler, 1024 * kMiB, tail);
    const TLastStart start = ReadLastStart(log, nullptr);
    EXPECT_EQ(Outcomes(start), "COM3=started COM4=run-errors") << c.Name;
    EXPECT_EQ(start.Registers.at(1).LastRunErrorTime, u"16.12.2026 08:00:07.000") << c.Name;
    EXPECT_LT(log.Read, 1 * kMiB) << c.Name;
    EXPECT_LE(log.Largest, 2 * TLogLineReader::kPiece) << c.Name;
  }
}

// A banner whose line begins before the piece the title is found in, and a
// title across the border of two pieces.
TEST(StartLogReading, BannerAcrossPieces) {
  for (uint64_t shift = 0; shift < 200; shift += 7) {
    const std::string tail = "\r\n" + StartBanner() + Register(3, 20);
    const uint64_t filler = 3 * TLogLineReader::kPiece - tail.size() + shift;
    const TGeneratedLog log(Line(5, u"varnok run error -1"), filler, tail);
    const TLastStart start = ReadLastStart(log, nullptr);
    EXPECT_TRUE(start.Found) << shift;
    EXPECT_EQ(Outcomes(start), "COM3=started") << shift;
  }
}

// Rotation moved the banner into "<log>.1.log": read on from it through the
// current file, which starts with its header block.
TEST(StartLogReading, BannerInTheNewestRotatedFile) {
  const std::string rotated = Line(1, u"old") + StartBanner() + Register(3, 20) + Line(1, String(61, u'x'));
  const std::string current = Line(1, String(60, u'-')) + Line(1, u"OS info: ") + Register(4, 21) +
                              Line(20, u"varnok run error -5") + Line(21, u"varnok initialization error: ") +
                              Line(21, u"{\"transport\":{\"type\":\"serial\",\"path\":\"COM4\"}}");
  bool asked = false;
  const TLastStart start = ReadLastStart(TStringLogBytes(current), [&] {
    asked = true;
    return std::unique_ptr<TLogBytes>(new TStringLogBytes(rotated));
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(start.Found);
  EXPECT_EQ(start.Version, u"1.0.0.1");
  EXPECT_EQ(Outcomes(start), "COM3=run-errors COM4=refused");

  // A banner in the current file: the rotated one is not opened.
  asked = false;
  EXPECT_EQ(Outcomes(ReadLastStart(TStringLogBytes(StartBanner() + Register(5, 30)),
                                   [&] {
                                     asked = true;
                                     return std::unique_ptr<TLogBytes>(new TStringLogBytes(rotated));
                                   })),
            "COM5=started");
  EXPECT_FALSE(asked);
  // Neither has one, or there is no rotated file.
  EXPECT_FALSE(ReadLastStart(TStringLogBytes(current), [] { return nullptr; }).Found);
  EXPECT_FALSE(ReadLastStart(TStringLogBytes(current), [&] {
                 return std::unique_ptr<TLogBytes>(new TStringLogBytes(current));
               }).Found);
}

// A line longer than the cap arrives cut; the lines after it come whole, and
// a line of many MiB after the banner does not hide what follows it.
TEST(StartLogReading, LongLinesAreCut) {
  const std::string lines = std::string(5 * kMiB, 'y') + "\r\nshort\r\n" + std::string(100, 'z') + "\r\nlast";
  TStringLogBytes log(lines);
  TLogLineReader reader(log, 0);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.size(), TLogLineReader::kMaxLine);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "short");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, std::string(100, 'z'));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(reader.Next(line));

  const std::string after = StartBanner() + Register(3, 20) + std::string(40 * kMiB, 'q') + "\r\n" + Register(4, 21);
  EXPECT_EQ(Outcomes(ReadLastStart(after)), "COM3=started COM4=started");
}

// A warning of the log itself between a refusal and its document is passed over.
TEST(StartLogReading, LostLinesWarningIsIgnored) {
  const std::string warning = platform::ToAnsi(
      u"[16.12.2026 08:00:01.000] [00000021] [ WARN] Log: 3 lines lost, the log file could not "
      u"be written\r\n");
  const std::string log = StartBanner() + Register(3, 20) + warning + Register(4, 21) +
                          Line(21, u"varnok initialization error: ") + warning +
                          Line(21, u"{\"transport\":{\"type\":\"serial\",\"path\":\"COM4\"}}");
  const TLastStart start = ReadLastStart(log);
  EXPECT_EQ(Outcomes(start), "COM3=started COM4=refused");
  EXPECT_EQ(start.Registers.at(1).Document, u"{\"transport\":{\"type\":\"serial\",\"path\":\"COM4\"}}");
}

// The log file itself, read at positions: a file of 4 GiB and more, mostly a hole, the
// banner near its end.
TEST(StartLogReading, FileLargerThanFourGiB) {
  TScratchFolder dir;
  const std::string tail = "\r\n" + StartBanner() + Register(3, 20);
  const String path = dir.File("big.log");
  // Past 4 GiB, where a 32-bit offset would wrap; the system leaves the hole unwritten.
  dir.Write("big.log", "");
  std::filesystem::resize_file(dir.Path("big.log"), 4100 * kMiB);
  {
    std::fstream f(dir.Path("big.log"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(4100 * kMiB));
    f.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    ASSERT_TRUE(f.good());
  }
  const std::unique_ptr<TLogBytes> log = OpenLogFile(path);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->Size(), 4100 * kMiB + tail.size());
  EXPECT_EQ(Outcomes(ReadLastStart(*log, nullptr)), "COM3=started");
  EXPECT_EQ(OpenLogFile(dir.File("missing.log")), nullptr);
}

}  // namespace
