#include <gtest/gtest.h>

#include "diagnostics/LogFile.h"

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/LogTestSupport.h"
#include "platform/file_system.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace logtest;
using namespace testsupport;

namespace {

const std::string kDashes(60, '-');

// A scratch folder and a log in it; a case of a table makes one of its own.
struct TRotationFiles {
  TScratchFolder Dir;
  TLogFile Log;
  const String Big = String(600 * 1024, u'x');

  void Start(int32_t AMaxSize, int32_t AMaxCount) {
    Log.SetFileName(Dir.File("svc.log"));
    Log.SetMaxFileSize(AMaxSize);
    Log.SetMaxFileCount(AMaxCount);
    Log.SetEnabled(true);
  }
  bool Exists(const std::string& AName) { return fs::exists(Dir.Path(AName)); }
  std::string Last(const std::string& AName) { return AfterLineHeader(ReadLogLines(Dir.Path(AName)).back()); }
  bool HasHeaderOnly(const std::string& AName) {
    const auto lines = ReadLogLines(Dir.Path(AName));
    return !lines.empty() && AfterLineHeader(lines.front()) == kDashes && AfterLineHeader(lines.back()) == kDashes;
  }
  // F.1.log ... F.ACount.log, each holding its own number.
  void NumberedFiles(int ACount) {
    for (int k = 1; k <= ACount; ++k) WriteBytes(Dir.Path(Numbered(k)), std::to_string(k) + "\r\n");
  }
  static std::string Numbered(int64_t ANumber) { return "svc.log." + std::to_string(ANumber) + ".log"; }
};

struct TRotationFixture : ::testing::Test, TRotationFiles {};

// A viewer that holds a file without sharing its removal, so that it can be
// neither renamed nor deleted: on Windows a real handle, elsewhere the
// platform's simulated refusal.
class TViewer {
 public:
  explicit TViewer(const fs::path& AFile) {
#ifdef _WIN32
    FHandle = CreateFileW(AFile.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FHolds = FHandle != INVALID_HANDLE_VALUE;
#else
    platform::SimulateRenameRefused(AFile.u16string());
    FHolds = true;
#endif
  }
  ~TViewer() { Release(); }
  TViewer(const TViewer&) = delete;
  TViewer& operator=(const TViewer&) = delete;
  bool Holds() const { return FHolds; }
  void Release() {
    if (!FHolds) return;
#ifdef _WIN32
    CloseHandle(FHandle);
#else
    platform::SimulateRenameRefused(String());
#endif
    FHolds = false;
  }

 private:
  bool FHolds = false;
#ifdef _WIN32
  HANDLE FHandle = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace

TEST_F(TRotationFixture, CrossingTheSizeMovesAndDeletesTheRightFiles) {
  WriteBytes(Dir.Path("svc.log.1.log"), "older\r\n");
  WriteBytes(Dir.Path("svc.log.2.log"), "oldest\r\n");
  WriteBytes(Dir.Path("svc.log.2"), "stray\r\n");
  Start(1, 2);
  Log.Debug(u"first " + Big);
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.1.log")), "older\r\n") << "not yet past 1 MiB";
  Log.Debug(u"second " + Big);  // crosses 1,048,576 bytes

  EXPECT_FALSE(Exists("svc.log.rotating")) << "nothing is left aside";
  EXPECT_FALSE(Exists("svc.log.2")) << "F.N is deleted";
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.2.log")), "older\r\n") << "F.1.log became F.2.log, F.2.log was deleted";
  EXPECT_EQ(Last("svc.log.1.log").substr(0, 14), "[DEBUG] second") << "the crossing line ends the moved file";
  EXPECT_TRUE(HasHeaderOnly("svc.log")) << "the new file holds only the header";

  Log.Debug(u"third");
  EXPECT_EQ(Last("svc.log"), "[DEBUG] third");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(Dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u) << "at most N rotated files beside the current one";
}

// A run that writes far past the limit leaves the current file and N
// numbered files, each of them no more than the limit and the one line that
// took it past.
TEST_F(TRotationFixture, ManyRotationsKeepAtMostCountPlusOneFiles) {
  Start(1, 3);
  for (int k = 0; k < 12; ++k) Log.Debug(Big);  // about 7 MiB: six rotations
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(Dir.Path())) {
    ++files;
    EXPECT_LE(entry.file_size(), 1048576u + 2 * Big.size()) << entry.path();
  }
  EXPECT_EQ(files, 4u);
  EXPECT_TRUE(Exists("svc.log.3.log"));
}

// A log left over the limit by an earlier run (rotation off then, or a larger
// limit) is moved aside by the first line of this one, before that line is
// written; with no rotation, or a file within the limit, it is continued.
TEST_F(TRotationFixture, AnExistingFileOverTheLimitIsRotatedBeforeTheFirstLine) {
  struct TCase {
    size_t Size;
    int32_t Count;
    bool Rotated;
  };
  const TCase cases[] = {{1048577, 2, true}, {3 * 1048576, 1, true}, {1048577, 0, false}, {1000, 2, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << " bytes, " << c.Count << " files");
    TScratchFolder own;
    const std::string old = std::string(c.Size - 2, 'x') + "\r\n";
    WriteBytes(own.Path("svc.log"), old);
    TLogFile fresh;
    fresh.SetFileName(own.File("svc.log"));
    fresh.SetMaxFileSize(1);
    fresh.SetMaxFileCount(c.Count);
    fresh.SetEnabled(true);
    fresh.Debug(u"first");
    const auto lines = ReadLogLines(own.Path("svc.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(AfterLineHeader(lines.back()), "[DEBUG] first");
    if (c.Rotated) {
      // Compared as truths: a failure would print megabytes.
      EXPECT_TRUE(ReadBytes(own.Path("svc.log.1.log")) == old) << "the old file moved whole";
      EXPECT_TRUE(AfterLineHeader(lines.front()) == kDashes) << "the new file starts with its header";
    } else {
      EXPECT_FALSE(fs::exists(own.Path("svc.log.1.log")));
      EXPECT_EQ(lines.size(), 2u) << "the old file goes on, without a header";
    }
  }
}

TEST_F(TRotationFixture, ZeroCountMovesNothing) {
  WriteBytes(Dir.Path("svc.log.1.log"), "older\r\n");
  Start(1, 0);
  Log.Debug(Big);
  Log.Debug(Big);
  Log.Debug(u"more");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.1.log")), "older\r\n");
  EXPECT_GT(fs::file_size(Dir.Path("svc.log")), 1048576u);
  EXPECT_EQ(Last("svc.log"), "[DEBUG] more");
}

// The size limit is a plain field: set while the file is open and already
// past it, the very next line rotates the file.
TEST_F(TRotationFixture, ALimitSetOnAnOpenFileCountsFromTheNextLine) {
  Start(0, 2);
  Log.Debug(Big);
  Log.Debug(Big);
  EXPECT_FALSE(Exists("svc.log.1.log"));
  Log.SetMaxFileSize(1);
  Log.Debug(u"next");
  ASSERT_TRUE(Exists("svc.log.1.log"));
  EXPECT_EQ(Last("svc.log.1.log"), "[DEBUG] next");
  EXPECT_TRUE(HasHeaderOnly("svc.log"));
}

TEST_F(TRotationFixture, ThresholdsBeyond2047MegabytesDoNotWrapAround) {
  // In 32-bit arithmetic 2048 MB wraps to a negative threshold and 4096 MB to
  // zero, and every line would rotate.
  for (int32_t megabytes : {2047, 2048, 4096, 2147483647}) {
    SCOPED_TRACE(megabytes);
    TScratchFolder own;
    TLogFile fresh;
    fresh.SetFileName(own.File("svc.log"));
    fresh.SetMaxFileSize(megabytes);
    fresh.SetMaxFileCount(1);
    fresh.SetEnabled(true);
    fresh.Debug(u"a");
    fresh.Debug(u"b");
    EXPECT_FALSE(fs::exists(own.Path("svc.log.1.log")));
    EXPECT_EQ(AfterLineHeader(ReadLogLines(own.Path("svc.log")).back()), "[DEBUG] b");
  }
}

TEST_F(TRotationFixture, CurrentFileThatCannotBeMovedLosesNoOlderFile) {
  // A folder in the way of the move aside stands for a file another process holds.
  fs::create_directories(Dir.Path("svc.log.rotating/busy"));
  WriteBytes(Dir.Path("svc.log.1.log"), "older\r\n");
  WriteBytes(Dir.Path("svc.log.2.log"), "oldest\r\n");
  Start(1, 2);
  Log.Debug(Big);
  Log.Debug(Big);
  Log.Debug(u"goes on");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.1.log")), "older\r\n");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.2.log")), "oldest\r\n");
  EXPECT_EQ(Last("svc.log"), "[DEBUG] goes on");
  const auto lines = ReadLogLines(Dir.Path("svc.log"));
  int headers = 0;
  for (const auto& l : lines) headers += AfterLineHeader(l) == "OS info: ";
  EXPECT_EQ(headers, 1) << "the same file is reopened, without a new header";
}

TEST_F(TRotationFixture, AFileOfExactlyTheLimitStaysOneByteMoreRotates) {
  // An existing file gets no header, so the sizes are exact: the next line
  // brings the file to exactly 1,048,576 bytes.
  const String text = u"to the limit";
  const size_t lineSize = GetLineHeader().size() + 8 + text.size() + 2;
  WriteBytes(Dir.Path("svc.log"), std::string(1048576 - lineSize - 2, 'x') + "\r\n");
  Start(1, 2);
  Log.Debug(text);
  ASSERT_EQ(fs::file_size(Dir.Path("svc.log")), 1048576u);
  EXPECT_EQ(Last("svc.log"), "[DEBUG] to the limit");
  EXPECT_FALSE(Exists("svc.log.1.log")) << "a file of exactly the limit is not past it";
  Log.Debug(u"");
  EXPECT_TRUE(Exists("svc.log.1.log"));
  EXPECT_EQ(Last("svc.log.1.log"), "[DEBUG] ");
  EXPECT_TRUE(HasHeaderOnly("svc.log"));
}

TEST_F(TRotationFixture, AMissingNumberIsSkippedAndTheOthersMoveUp) {
  WriteBytes(Dir.Path("svc.log.1.log"), "one\r\n");
  WriteBytes(Dir.Path("svc.log.3.log"), "three\r\n");
  Start(1, 4);
  Log.Debug(Big);
  Log.Debug(Big);
  EXPECT_EQ(Last("svc.log.1.log").substr(0, 8), "[DEBUG] ");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.2.log")), "one\r\n");
  EXPECT_FALSE(Exists("svc.log.3.log"));
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.4.log")), "three\r\n");
}

// A process that ended between moving the current file aside and giving it its
// number leaves F.rotating behind. Its lines are newer than every numbered file
// and older than the current one, so the next rotation first puts it where the
// unfinished rotation would have (F.1.log), then rotates as usual.
TEST_F(TRotationFixture, LeftoverOfAnUnfinishedRotationJoinsTheNumberedFiles) {
  WriteBytes(Dir.Path("svc.log.1.log"), "older\r\n");
  WriteBytes(Dir.Path("svc.log.2.log"), "oldest\r\n");
  WriteBytes(Dir.Path("svc.log.rotating"), "left over\r\n");
  Start(1, 4);
  Log.Debug(Big);
  Log.Debug(u"crossing " + Big);
  EXPECT_FALSE(Exists("svc.log.rotating"));
  EXPECT_EQ(Last("svc.log.1.log").substr(0, 16), "[DEBUG] crossing");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.2.log")), "left over\r\n");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.3.log")), "older\r\n");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.4.log")), "oldest\r\n");
  EXPECT_TRUE(HasHeaderOnly("svc.log"));
}

// The leftover's place cannot be had (a folder stands in it): the leftover
// stays as it is and the current file goes on rather than be moved over it.
TEST_F(TRotationFixture, LeftoverThatCannotBePlacedIsNeverOverwritten) {
  fs::create_directories(Dir.Path("svc.log.1.log/busy"));
  WriteBytes(Dir.Path("svc.log.rotating"), "left over\r\n");
  Start(1, 1);
  Log.Debug(Big);
  Log.Debug(Big);
  Log.Debug(u"goes on");
  EXPECT_EQ(ReadBytes(Dir.Path("svc.log.rotating")), "left over\r\n");
  EXPECT_EQ(Last("svc.log"), "[DEBUG] goes on");
}

// Two threads write while the file rotates several times under them. Every
// line must land exactly once and whole, in each thread's order; every file
// must start with one header block; and the line that takes a file past the
// limit must still be the last one of the file it rotates, as with one thread.
TEST_F(TRotationFixture, TwoThreadsWritingThroughRotationsLoseAndTearNoLine) {
  constexpr int kThreads = 2, kLines = 1500, kPayload = 2000;
  Start(1, 20);
  std::vector<std::thread> writers;
  for (int n = 0; n < kThreads; ++n)
    writers.emplace_back([this, n] {
      const String payload(kPayload, static_cast<char16_t>(u'a' + n));
      for (int k = 0; k < kLines; ++k) {
        String number = IntToString(k);
        number.insert(0, 6 - number.size(), u'0');
        Log.Debug(u"t" + IntToString(n) + u" " + number + u" " + payload);
      }
    });
  for (auto& w : writers) w.join();

  // Oldest first: F.20.log ... F.1.log, then F.
  std::vector<std::string> files;
  for (int k = 20; k >= 1; --k)
    if (Exists("svc.log." + std::to_string(k) + ".log")) files.push_back("svc.log." + std::to_string(k) + ".log");
  ASSERT_GE(files.size(), 3u) << "the test needs rotations while both threads write";
  files.push_back("svc.log");
  EXPECT_FALSE(Exists("svc.log.rotating"));

  // "[DEBUG] t" thread " " number " " payload; split by hand, a regular
  // expression over megabytes is slow in sanitizer builds.
  const std::regex start(R"(\[DEBUG\] t(\d) (\d{6}) )");
  int next[kThreads] = {};
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f]);
    const auto lines = ReadLogLines(Dir.Path(files[f]));
    // The header block: first a dash line, its OS line once, closed by the
    // second dash line.
    size_t i = 0;
    int dashes = 0, osLines = 0;
    for (; i < lines.size() && dashes < 2; ++i) {
      const std::string text = AfterLineHeader(lines[i]);
      dashes += text == kDashes;
      osLines += text == "OS info: ";
    }
    ASSERT_EQ(AfterLineHeader(lines.front()), kDashes);
    ASSERT_EQ(dashes, 2);
    EXPECT_EQ(osLines, 1);
    for (; i < lines.size(); ++i) {
      const std::string text = AfterLineHeader(lines[i]);
      const size_t head = 18;  // "[DEBUG] t0 000000 "
      std::smatch m;
      ASSERT_TRUE(std::regex_match(text.begin(), text.begin() + std::min(head, text.size()), m, start))
          << "line " << i << " is torn or foreign: " << text.substr(0, 80);
      const int n = std::stoi(m[1]);
      ASSERT_LT(n, kThreads);
      ASSERT_EQ(std::stoi(m[2]), next[n]) << "thread " << n << " line missing, repeated or out of order";
      ++next[n];
      ASSERT_EQ(text.substr(head), std::string(kPayload, static_cast<char>('a' + n))) << "line " << i << " is torn";
    }
    if (f + 1 < files.size()) {
      const uint64_t size = fs::file_size(Dir.Path(files[f]));
      const uint64_t lastLine = lines.back().size() + 2;
      EXPECT_GT(size, 1048576u) << "rotated only past the limit";
      EXPECT_LE(size - lastLine, 1048576u) << "the line that crossed the limit ends the rotated file";
    }
  }
  for (int n = 0; n < kThreads; ++n) EXPECT_EQ(next[n], kLines) << "thread " << n;
}

// Whichever file of the chain a viewer holds, a rotation that cannot move it
// leaves every file where it was, and the current file goes on past the limit.
// It is not tried again at every line, only after another tenth of the limit
// has been written; once the viewer has let go, that try completes.
TEST(TRotationFailure, ARotationThatCannotCompleteLosesNoFileAndIsNotRetriedAtEveryLine) {
  const String big(600 * 1024, u'x');
  for (const char* held : {"svc.log", "svc.log.1.log", "svc.log.3.log", "svc.log.5.log"}) {
    SCOPED_TRACE(held);
    TRotationFiles files;
    files.NumberedFiles(5);
    files.Start(1, 5);
    files.Log.Debug(u"first");
    TViewer viewer(files.Dir.Path(held));
    ASSERT_TRUE(viewer.Holds());
    const long long failedBefore = platform::FailedRenames();
    files.Log.Debug(big);
    files.Log.Debug(big);  // past the limit: the rotation fails
    const long long failedAfter = platform::FailedRenames();
    EXPECT_GT(failedAfter, failedBefore) << "a rotation was tried";
    for (int k = 0; k < 20; ++k) files.Log.Debug(u"small " + IntToString(k));
    EXPECT_EQ(platform::FailedRenames(), failedAfter) << "no new try at each line";
    EXPECT_EQ(files.Last("svc.log"), "[DEBUG] small 19") << "every line is written";
    EXPECT_GT(fs::file_size(files.Dir.Path("svc.log")), 1048576u);
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(ReadBytes(files.Dir.Path(TRotationFiles::Numbered(k))), std::to_string(k) + "\r\n") << k;
    EXPECT_EQ(files.Dir.Count(), 6u) << "nothing left aside";

    viewer.Release();
    files.Log.Debug(u"again " + big);  // more than a tenth of the limit since the failure
    EXPECT_EQ(files.Last("svc.log.1.log").substr(0, 13), "[DEBUG] again");
    for (int k = 2; k <= 5; ++k)
      EXPECT_EQ(ReadBytes(files.Dir.Path(TRotationFiles::Numbered(k))), std::to_string(k - 1) + "\r\n") << k;
    EXPECT_TRUE(files.HasHeaderOnly("svc.log"));
    EXPECT_EQ(files.Dir.Count(), 6u) << "the oldest file went, as in every rotation";
  }
}

// The number of files kept costs nothing by itself: with the largest count
// the numbered files move up as with a small one, and a count lowered since
// the files were made leaves none above it once a rotation completes.
TEST(TRotationCount, AnyCountMovesTheExistingFilesAndKeepsNoneAboveIt) {
  struct TCase {
    int32_t Count;
    int Existing;
    std::vector<int> Kept;  // the old numbers now at 2, 3, ...
  };
  const TCase cases[] = {
      {2147483647, 3, {1, 2, 3}}, {5, 3, {1, 2, 3}}, {3, 3, {1, 2}}, {2, 6, {1}}, {1, 4, {}},
  };
  const String big(600 * 1024, u'x');
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " kept, " << c.Existing << " there");
    TRotationFiles files;
    files.NumberedFiles(c.Existing);
    files.Start(1, c.Count);
    files.Log.Debug(big);
    files.Log.Debug(u"crossing " + big);
    EXPECT_EQ(files.Last("svc.log.1.log").substr(0, 16), "[DEBUG] crossing");
    for (size_t i = 0; i < c.Kept.size(); ++i)
      EXPECT_EQ(ReadBytes(files.Dir.Path(TRotationFiles::Numbered(i + 2))), std::to_string(c.Kept[i]) + "\r\n");
    EXPECT_EQ(files.Dir.Count(), c.Kept.size() + 2) << "the current file, F.1.log and the kept ones";
  }
}
