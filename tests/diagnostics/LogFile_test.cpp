/*
 * Tests the log through the files it leaves behind: each file test points a TLogFile at a scratch
 * folder, writes lines and reads the file back as raw bytes, as whole lines, or as texts with the
 * line header removed. HeaderLength finds where the standard header block ends, so tests can count
 * and index the lines after it whatever the machine puts into the block. The later tests run
 * several threads against one log, and the last one covers the life of the global log.
 */
#include "diagnostics/LogFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <regex>
#include <stdexcept>
#include <thread>

#include "diagnostics/LogTestSupport.h"
#include "diagnostics/VersionInfo.h"
#include "platform/exception.h"
#include "platform/process.h"
#include "platform/system_info.h"

using namespace logtest;
using namespace testsupport;

namespace {

const std::string kDashes(60, '-');
// Date, time with milliseconds, then a thread id of at least eight digits; the trailing space
// belongs to the header.
const std::regex kLineHeader(R"(^\[\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}\.\d{3}\] \[\d{8,}\] )");

// A log pointed at a file of the scratch folder.
struct TLogFixture : ::testing::Test {
  // Members are destroyed in reverse order, so the log goes before the folder that holds its file.
  TScratchFolder Dir;
  TLogFile Log;
  // Creates no file yet: that happens with the first line written, so a test can still prepare the
  // folder or the header after this call.
  void Enable(const std::string& AName = "test.log") {
    Log.SetFileName(Dir.File(AName));
    Log.SetEnabled(true);
  }
  std::vector<std::string> Texts(const std::string& AName = "test.log") { return ReadLogTexts(Dir.Path(AName)); }
};

// The result is also the index of the first line after the block: dash lines at 0 and 5 give 6.
// With fewer than two dash lines it is 0, so a file without a header is checked from its first
// line.
size_t HeaderLength(const std::vector<std::string>& ATexts) {
  // Up to and including the second dash line.
  int dashes = 0;
  for (size_t i = 0; i < ATexts.size(); ++i)
    if (ATexts[i] == kDashes && ++dashes == 2) return i + 1;
  return 0;
}

}  // namespace

TEST_F(TLogFixture, NewFileStartsWithHeaderBlockInOrder) {
  Enable();
  Log.Debug(u"first");
  const auto lines = ReadLogLines(Dir.Path("test.log"));
  for (const auto& line : lines) EXPECT_TRUE(std::regex_search(line, kLineHeader)) << line;
  const auto t = Texts();
  const bool x64 = platform::NativeProcessorIsAmd64();
  size_t i = 0;
  // Seven is the least: two dash lines, four lines between them and the message. An ARM64 host
  // adds one more.
  ASSERT_GE(t.size(), 7u);
  EXPECT_EQ(t[i++], kDashes);
  EXPECT_EQ(t[i++], Ansi(u"Velmora Tillwise. Версия файла: " + VersionToString(ReadExecutableVersion()) + u" " +
                         GetBitnessText()));
  EXPECT_EQ(t[i++], "OS info: ");
  // The index stays put here because the next check looks at the same line again.
  EXPECT_TRUE(std::regex_match(t[i], std::regex(R"(.+ \(Version \d+\.\d+, Build \d+, (32|64)-bit Edition\))"))) << t[i];
  EXPECT_NE(t[i++].find(x64 ? "64-bit Edition" : "32-bit Edition"), std::string::npos);
  EXPECT_EQ(t[i++], x64 ? "Intel X64" : "Intel X86");
  if (IsArm64Host()) {
    EXPECT_EQ(t[i++], "ARM64: True");
  }
  EXPECT_EQ(t[i++], kDashes);
  // Nothing may follow the message, so i must now be the last index: 6, or 7 on an ARM64 host.
  ASSERT_EQ(t.size(), i + 1);
  EXPECT_EQ(t[i], "[DEBUG] first");
}

// The header belongs to a new file only; the old content stays and the new line goes straight
// after it.
TEST_F(TLogFixture, ExistingFileIsAppendedWithoutHeader) {
  WriteBytes(Dir.Path("test.log"), "old line\r\n");
  Enable();
  Log.Info(u"new");
  const auto lines = ReadLogLines(Dir.Path("test.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "old line");
  EXPECT_EQ(AfterLineHeader(lines[1]), "[ INFO] new");
}

TEST_F(TLogFixture, DisabledLogWritesAndCreatesNothing) {
  Log.SetFileName(Dir.File("test.log"));
  Log.Debug(u"never enabled");
  EXPECT_FALSE(fs::exists(Dir.Path("test.log")));

  Log.SetEnabled(true);
  EXPECT_FALSE(fs::exists(Dir.Path("test.log"))) << "switching on opens nothing";
  Log.Debug(u"on");
  // The last line must still be the one written while the log was on, so the line after this
  // switch is dropped and not kept for later.
  Log.SetEnabled(false);
  Log.Debug(u"off again");
  const auto t = Texts();
  EXPECT_EQ(t.back(), "[DEBUG] on");
}

TEST_F(TLogFixture, LinesCarryTheirTagsInTheExactFormat) {
  Enable();
  Log.Trace(u"t");
  Log.Debug(u"d");
  Log.Info(u"i");
  Log.Warning(u"w");
  Log.Error(u"e");
  Log.Critical(u"c");
  Log.Debug(u"");
  const std::string bytes = ReadBytes(Dir.Path("test.log"));
  // Tags are padded on the left to five characters, so INFO, WARN and CRIT carry a leading space
  // inside the brackets. An empty message keeps the space after its tag.
  const char* expected[] = {"[TRACE] t", "[DEBUG] d", "[ INFO] i", "[ WARN] w", "[ERROR] e", "[ CRIT] c", "[DEBUG] "};
  auto lines = ReadLogLines(Dir.Path("test.log"));
  const size_t start = HeaderLength(Texts());
  ASSERT_EQ(lines.size(), start + 7);
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(AfterLineHeader(lines[start + k]), expected[k]);
  // A whole written line, CR LF included.
  const std::regex whole(R"(\r\n\[\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}\.\d{3}\] \[\d{8,}\] \[DEBUG\] \r\n$)");
  // The leading CR LF in the pattern ends the line before, and the $ ties the match to the end of
  // the file, so the last line must be complete and have nothing after it.
  EXPECT_TRUE(std::regex_search(bytes, whole));
}

TEST_F(TLogFixture, TimeStampAndLineHeaderFormat) {
  EXPECT_TRUE(
      std::regex_match(Utf16ToUtf8(GetTimeStamp()), std::regex(R"(\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}\.\d{3})")));
  const std::string header = Utf16ToUtf8(GetLineHeader());
  EXPECT_TRUE(std::regex_match(header, std::regex(R"(\[[^\]]+\] \[\d{8,}\] )"))) << header;
}

// The stamp is read back as a local date and time and must lie between two
// readings of the system clock: day and month in the wrong place, or a field
// from the wrong clock, land days or hours away.
TEST_F(TLogFixture, TimeStampIsTheLocalClockDayFirst) {
  using namespace std::chrono;
  const auto before = system_clock::now();
  const std::string stamp = Utf16ToUtf8(GetTimeStamp());
  const auto after = system_clock::now();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(stamp, m, std::regex(R"((\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2}):(\d{2})\.(\d{3}))")))
      << stamp;
  std::tm tm{};
  tm.tm_mday = std::stoi(m[1]);
  // std::tm counts months from 0 and years from 1900: month 03 is stored as 2, year 2024 as 124.
  tm.tm_mon = std::stoi(m[2]) - 1;
  tm.tm_year = std::stoi(m[3]) - 1900;
  tm.tm_hour = std::stoi(m[4]);
  tm.tm_min = std::stoi(m[5]);
  tm.tm_sec = std::stoi(m[6]);
  // A negative value lets mktime find out whether daylight saving time applies; a fixed 0 or 1
  // could shift the result by an hour.
  tm.tm_isdst = -1;
  const std::time_t whole = std::mktime(&tm);
  ASSERT_NE(whole, static_cast<std::time_t>(-1)) << stamp;
  // std::tm has no field for milliseconds, so they are added after the conversion.
  const auto stamped = system_clock::from_time_t(whole) + milliseconds(std::stoi(m[7]));
  // One second either way for the clocks' different roundings.
  EXPECT_GE(stamped, before - seconds(1)) << stamp;
  EXPECT_LE(stamped, after + seconds(1)) << stamp;
}

// Every line names the thread that wrote it.
TEST_F(TLogFixture, LineHeaderCarriesTheWritingThreadsId) {
  Enable();
  uint32_t other = 0;
  std::thread([&] {
    other = platform::CurrentThreadId();
    // The join right after this makes the order certain: this line is the last but one in the
    // file, and the id is stored before the main thread reads it.
    Log.Debug(u"other thread");
  }).join();
  const uint32_t self = platform::CurrentThreadId();
  Log.Debug(u"this thread");
  ASSERT_NE(other, self);
  const auto lines = ReadLogLines(Dir.Path("test.log"));
  ASSERT_GE(lines.size(), 2u);
  const std::regex id(R"(^\[[^\]]+\] \[(\d{8,})\] )");
  // The match holds iterators into the searched string, so each string searched must be a named
  // one that outlives the reading of m[1].
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lines[lines.size() - 2], m, id));
  EXPECT_EQ(std::stoull(m[1]), other);
  EXPECT_EQ(AfterLineHeader(lines[lines.size() - 2]), "[DEBUG] other thread");
  ASSERT_TRUE(std::regex_search(lines.back(), m, id));
  EXPECT_EQ(std::stoull(m[1]), self);
  const std::string header = Utf16ToUtf8(GetLineHeader());
  ASSERT_TRUE(std::regex_search(header, m, id)) << header;
  EXPECT_EQ(std::stoull(m[1]), self);
}

TEST_F(TLogFixture, ErrorWithExceptionEndsWithItsMessage) {
  Enable();
  Log.Error(u"x", std::runtime_error("boom"));
  // The message of this exception type is wide text, so the expected line goes through the active
  // code page as well; the one above is plain ASCII.
  Log.Error(u"y", Exception(u"своё"));
  const auto t = Texts();
  EXPECT_EQ(t[t.size() - 2], "[ERROR] x boom");
  EXPECT_EQ(t.back(), Ansi(u"[ERROR] y своё"));
}

TEST_F(TLogFixture, FileNameChangeReopensUnderTheNewName) {
  Enable("a.log");
  Log.Debug(u"one");
  Log.SetFileName(Dir.File("b.log"));
  Log.Debug(u"two");
  EXPECT_EQ(Texts("a.log").back(), "[DEBUG] one");
  const auto b = Texts("b.log");
  // Exactly one line after the header: the line written under the old name did not come along.
  EXPECT_EQ(HeaderLength(b) + 1, b.size()) << "a new file starts with the header";
  EXPECT_EQ(b.back(), "[DEBUG] two");

  // Letter case alone counts as a change; on a case-blind file system the same
  // file goes on, without a second header.
  Log.SetFileName(Dir.File("B.log"));
  EXPECT_EQ(Log.FileName(), Dir.File("B.log"));
  Log.Debug(u"three");
  EXPECT_EQ(Texts("B.log").back(), "[DEBUG] three");
  // Looked up by its old index, not as the last line: where both names mean one file, "three" now
  // follows it.
  EXPECT_EQ(Texts("b.log")[b.size() - 1], "[DEBUG] two");
}

// Setting the value the log already has must leave its file open. Seen from
// outside by moving the file while the log holds it: the open file goes on
// under the new name until the log looks for it again (a second later), so
// the next line follows the last one in the same file, where a reopen would
// start a new file with a header. (Should the move be refused, the same holds
// in the file under the old name.)
TEST_F(TLogFixture, SettingTheSameFileNameOrEnabledKeepsTheFileOpen) {
  for (const bool sameName : {true, false}) {
    SCOPED_TRACE(sameName ? "same FileName" : "same Enabled");
    // Each round has its own folder and log, so a file moved in the first cannot affect the
    // second.
    TScratchFolder own;
    TLogFile fresh;
    fresh.SetFileName(own.File("test.log"));
    fresh.SetEnabled(true);
    fresh.Debug(u"one");
    if (sameName)
      fresh.SetFileName(own.File("test.log"));
    else
      fresh.SetEnabled(true);
    // With an error code a refused rename is reported here instead of thrown, and the checks below
    // then use the old name.
    std::error_code refused;
    fs::rename(own.Path("test.log"), own.Path("moved.log"), refused);
    fresh.Debug(u"two");
    const auto lines = ReadLogLines(own.Path(refused ? "test.log" : "moved.log"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(AfterLineHeader(lines[lines.size() - 2]), "[DEBUG] one");
    EXPECT_EQ(AfterLineHeader(lines.back()), "[DEBUG] two");
    if (!refused) {
      EXPECT_FALSE(fs::exists(own.Path("test.log"))) << "the file was closed and started anew";
    }
  }
}

TEST_F(TLogFixture, MissingFolderIsCreatedOneLevelOnly) {
  Enable("new/test.log");
  Log.Debug(u"in new folder");
  EXPECT_EQ(Texts("new/test.log").back(), "[DEBUG] in new folder");

  // Here two levels are missing, a and b, so the line is lost and not even the upper folder
  // appears.
  Log.SetFileName(Dir.File("a/b/test.log"));
  Log.Debug(u"lost");
  EXPECT_FALSE(fs::exists(Dir.Path("a")));
}

TEST_F(TLogFixture, FileNameNamingAFolderWritesNothing) {
  fs::create_directories(Dir.Path("folder.log"));
  Enable("folder.log");
  Log.Debug(u"lost");
  EXPECT_TRUE(fs::is_directory(Dir.Path("folder.log")));
  EXPECT_TRUE(fs::is_empty(Dir.Path("folder.log")));
}

TEST_F(TLogFixture, UnopenableFileDropsTheLineAndTheNextWriteTriesAgain) {
  Enable("a/b/test.log");
  Log.Debug(u"dropped");
  EXPECT_FALSE(fs::exists(Dir.Path("a")));
  // Only the upper folder is made; the log can now create b itself, and the next line gets through
  // without any new call to a setter.
  fs::create_directories(Dir.Path("a"));
  Log.Debug(u"kept");
  const auto t = Texts("a/b/test.log");
  EXPECT_EQ(t.back(), "[DEBUG] kept");
  // The failed line is gone for good: it is not held back and written once the file opens.
  for (const auto& line : t) EXPECT_EQ(line.find("dropped"), std::string::npos);
}

TEST_F(TLogFixture, SetHeaderLinesFollowTheStandardHeader) {
  Log.SetHeader(u"first\r\nsecond\n");
  Enable();
  Log.Debug(u"line");
  auto t = Texts();
  const size_t n = HeaderLength(t);
  // Four lines follow the standard block: the two extra ones, a closing dash line and the message.
  // The line break at the end of the header text adds no empty line.
  ASSERT_EQ(t.size(), n + 4);
  EXPECT_EQ(t[n], "first");
  EXPECT_EQ(t[n + 1], "second");
  EXPECT_EQ(t[n + 2], kDashes);
  EXPECT_EQ(t[n + 3], "[DEBUG] line");

  Log.SetHeader(u"");
  // The new name is what brings a fresh header; the file already open would keep the one it has.
  Log.SetFileName(Dir.File("other.log"));
  Log.Debug(u"line");
  t = Texts("other.log");
  EXPECT_EQ(t.size(), HeaderLength(t) + 1) << "no third dash line without extra header lines";
}

TEST_F(TLogFixture, WriteHeaderWritesIntoTheOpenFileOnly) {
  Log.WriteHeader();  // nothing open: nothing to do
  Enable();
  Log.Debug(u"x");
  const size_t before = Texts().size();
  Log.SetHeader(u"a\rb");
  Log.WriteHeader();
  const auto t = Texts();
  // The second header adds as many lines as the first block, plus "a", "b" and a closing dash
  // line, hence the 3. A CR alone splits the text too.
  ASSERT_EQ(t.size(), before + HeaderLength(t) + 3);
  EXPECT_EQ(t[t.size() - 3], "a");
  EXPECT_EQ(t[t.size() - 2], "b");
}

TEST_F(TLogFixture, ThreadsNeverMixWithinALine) {
  Enable();
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n)
    threads.emplace_back([this, n] {
      // Each thread repeats its own letter, so thread 2 writes 200 times "c". Pieces of two lines
      // mixed together would then fail the pattern or the comparison of number and letter.
      const String text = u"thread " + IntToString(n) + u" " + String(200, static_cast<char16_t>(u'a' + n));
      for (int k = 0; k < kLines; ++k) Log.Debug(text);
    });
  for (auto& t : threads) t.join();
  const auto lines = ReadLogLines(Dir.Path("test.log"));
  // One digit and the letters a to d fit four threads; a larger kThreads needs a wider pattern.
  const std::regex line(R"(\[DEBUG\] thread (\d) ([a-d]{200}))");
  int counts[kThreads] = {};
  for (size_t i = HeaderLength(Texts()); i < lines.size(); ++i) {
    ASSERT_TRUE(std::regex_search(lines[i], kLineHeader)) << lines[i];
    std::smatch m;
    const std::string text = AfterLineHeader(lines[i]);
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    const int n = m[1].str()[0] - '0';
    EXPECT_EQ(m[2].str(), std::string(200, static_cast<char>('a' + n)));
    ++counts[n];
  }
  // Whole lines alone are not enough: the counts show that none was lost or written twice.
  for (int n = 0; n < kThreads; ++n) EXPECT_EQ(counts[n], kLines);
}

TEST_F(TLogFixture, SettersWhileThreadsWrite) {
  // Writers keep going while the name and the switch change under them; every
  // line lands whole in one of the two files (ThreadSanitizer checks the rest).
  Enable("a.log");
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int n = 0; n < 2; ++n)
    writers.emplace_back([this, &stop] {
      while (!stop.load()) Log.Debug(u"line");
    });
  const String names[2] = {Dir.File("a.log"), Dir.File("b.log")};
  // Even rounds choose a.log and odd ones b.log, so the last round, 999, leaves b.log.
  for (int k = 0; k < 1000; ++k) Log.SetFileName(names[k % 2]);
  // Starts by switching off and ends, at 999, switched on.
  for (int k = 0; k < 1000; ++k) Log.SetEnabled(k % 2 != 0);
  Log.SetEnabled(true);
  stop = true;
  for (auto& t : writers) t.join();
  for (const char* name : {"a.log", "b.log"}) {
    // A file exists only if some line was written while its name was set, which depends on how the
    // threads run.
    if (!fs::exists(Dir.Path(name))) continue;
    const auto t = Texts(name);
    // One header, when the file was created; then only whole lines.
    for (size_t i = HeaderLength(t); i < t.size(); ++i) ASSERT_EQ(t[i], "[DEBUG] line") << name << " " << i;
  }
}

// Also fixes the defaults of a new log: off, no name, and 0 for both limits.
TEST_F(TLogFixture, SettersKeepTheirValues) {
  EXPECT_FALSE(Log.Enabled());
  EXPECT_EQ(Log.FileName(), u"");
  EXPECT_EQ(Log.MaxFileSize(), 0);
  EXPECT_EQ(Log.MaxFileCount(), 0);
  Log.SetMaxFileSize(5);
  Log.SetMaxFileCount(3);
  Log.SetEnabled(true);
  EXPECT_EQ(Log.MaxFileSize(), 5);
  EXPECT_EQ(Log.MaxFileCount(), 3);
  EXPECT_TRUE(Log.Enabled());
}

TEST(GlobalLog, IsCreatedOnceDisabledAndFreshAfterFree) {
  TLogFile* seen[4] = {};
  std::vector<std::thread> threads;
  // Four threads compete for the first call, each storing into its own slot, so the slots need no
  // lock and are read after the joins.
  for (auto& s : seen) threads.emplace_back([&s] { s = &GlobalLog(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_FALSE(GlobalLog().Enabled());
  // The name marks this log. Its absence after the free proves a new object, which an address
  // could not, since memory may be reused.
  GlobalLog().SetFileName(u"somewhere.log");
  FreeGlobalLog();
  EXPECT_FALSE(GlobalLog().Enabled());
  EXPECT_EQ(GlobalLog().FileName(), u"");
  // The checks above created the global log again, so it is freed once more and no later test
  // finds it.
  FreeGlobalLog();
}
