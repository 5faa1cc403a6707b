// The log finds its way back to its file: after an administrator removed or
// renamed it while the service runs, and after writes that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTestSupport.h"
#include "platform/append_file.h"

using namespace logtest;
using namespace testsupport;

namespace {

const std::string kDashes(60, '-');

struct TRecoveryFixture : ::testing::Test {
  TScratchFolder Dir;
  TLogFile Log;

  void Enable() {
    Log.SetFileName(Dir.File("svc.log"));
    Log.SetEnabled(true);
  }
  std::vector<std::string> Texts(const std::string& AName = "svc.log") { return ReadLogTexts(Dir.Path(AName)); }
  // The log looks at its file at most once a second.
  static void WaitForTheNextLook() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }
};

size_t CountOf(const std::vector<std::string>& ATexts, const std::string& AText) {
  return static_cast<size_t>(std::count(ATexts.begin(), ATexts.end(), AText));
}

}  // namespace

// On Windows std::filesystem removes and renames through DeleteFileW and
// MoveFileExW: they succeed on a file the log holds only when it opened the
// file with delete sharing.
TEST_F(TRecoveryFixture, ALogRemovedOrRenamedWhileOpenGoesOnInAFileUnderItsName) {
  enum class TAct { Remove, Rename, Replace };
  struct TCase {
    const char* Name;
    TAct What;
  };
  for (const TCase& c :
       {TCase{"removed", TAct::Remove}, TCase{"renamed", TAct::Rename}, TCase{"replaced", TAct::Replace}}) {
    SCOPED_TRACE(c.Name);
    TScratchFolder own;
    TLogFile fresh;
    fresh.SetFileName(own.File("svc.log"));
    fresh.SetEnabled(true);
    fresh.Debug(u"before");
    std::error_code ec;
    if (c.What == TAct::Remove) {
      ASSERT_TRUE(fs::remove(own.Path("svc.log"), ec)) << ec.message();
    } else {
      fs::rename(own.Path("svc.log"), own.Path("old.log"), ec);
      ASSERT_FALSE(ec) << ec.message();
      if (c.What == TAct::Replace) WriteBytes(own.Path("svc.log"), "someone else's\r\n");
    }
    WaitForTheNextLook();
    fresh.Debug(u"after");

    const std::vector<std::string> now = ReadLogTexts(own.Path("svc.log"));
    ASSERT_FALSE(now.empty()) << "the next line went to no file under the name";
    EXPECT_EQ(now.back(), "[DEBUG] after");
    EXPECT_EQ(CountOf(now, "[DEBUG] before"), 0u);
    if (c.What == TAct::Replace) {
      EXPECT_EQ(now.front(), "someone else's") << "a file found under the name is continued";
      EXPECT_EQ(now.size(), 2u);
    } else {
      EXPECT_EQ(now.front(), kDashes) << "a new file starts with its header";
    }
    if (c.What != TAct::Remove) {
      EXPECT_EQ(AfterLineHeader(ReadLogLines(own.Path("old.log")).back()), "[DEBUG] before");
    }
  }
}

// The look at the file goes on while the log writes: a file removed between
// two looks is noticed by the next one, not only by the first.
TEST_F(TRecoveryFixture, ASecondRemovalIsNoticedToo) {
  Enable();
  for (const char* round : {"one", "two"}) {
    SCOPED_TRACE(round);
    Log.Debug(u"before");
    std::error_code ec;
    ASSERT_TRUE(fs::remove(Dir.Path("svc.log"), ec)) << ec.message();
    WaitForTheNextLook();
    Log.Debug(u"after");
    const auto t = Texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), kDashes);
    EXPECT_EQ(t.back(), "[DEBUG] after");
    EXPECT_EQ(CountOf(t, "[DEBUG] before"), 0u) << "the removed file is no longer written";
  }
}

// Writes fail for a while (a full disk): the failing writes end at the first,
// the lines meanwhile are counted, not tried, and once writing works again the
// file says how many were lost, once, before the next line. A write that left
// part of its line behind does not glue the next line to it.
TEST_F(TRecoveryFixture, LinesLostWhileWritesFailAreCountedAndToldOnce) {
  constexpr int kThreads = 2, kLines = 200;
  for (const auto fault : {platform::TAppendFault::Nothing, platform::TAppendFault::Short}) {
    SCOPED_TRACE(fault == platform::TAppendFault::Nothing ? "nothing written" : "part written");
    TScratchFolder own;
    TLogFile fresh;
    fresh.SetFileName(own.File("svc.log"));
    fresh.SetEnabled(true);
    fresh.Debug(u"before");

    platform::SimulateAppendFault(fault);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int n = 0; n < kThreads; ++n)
      writers.emplace_back([&fresh] {
        for (int k = 0; k < kLines; ++k) fresh.Debug(u"lost line");
      });
    for (auto& w : writers) w.join();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    const long long tries = platform::SimulatedAppendFailures();
    platform::SimulateAppendFault(platform::TAppendFault::None);
    EXPECT_GE(tries, 1);
    // Each thread may have failed once before it saw the file closed, and a
    // try is made again every second.
    EXPECT_LE(tries, kThreads + seconds.count() + 1) << "lines were tried while writing failed";

    WaitForTheNextLook();
    fresh.Debug(u"after");
    fresh.Debug(u"later");
    const std::vector<std::string> t = ReadLogTexts(own.Path("svc.log"));
    const std::string told =
        "[ WARN] Log: " + std::to_string(kThreads * kLines) + " lines lost, the log file could not be written";
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[t.size() - 3], told);
    EXPECT_EQ(t[t.size() - 2], "[DEBUG] after");
    EXPECT_EQ(t.back(), "[DEBUG] later");
    EXPECT_EQ(CountOf(t, told), 1u);
    EXPECT_EQ(CountOf(t, "[DEBUG] lost line"), 0u);
    EXPECT_EQ(CountOf(t, "[DEBUG] before"), 1u);
  }
}

// While the file cannot even be opened again, lines go on being counted, and
// every line still returns: the count covers the whole outage.
TEST_F(TRecoveryFixture, AFileThatCannotBeOpenedAgainKeepsCounting) {
  Enable();
  Log.Debug(u"before");
  platform::SimulateAppendFault(platform::TAppendFault::Nothing);
  Log.Debug(u"lost one");
  platform::SimulateAppendFault(platform::TAppendFault::None);
  // A folder takes the file's name: the reopen after a second fails too.
  std::error_code ec;
  fs::rename(Dir.Path("svc.log"), Dir.Path("old.log"), ec);
  ASSERT_FALSE(ec) << ec.message();
  fs::create_directories(Dir.Path("svc.log"));
  WaitForTheNextLook();
  Log.Debug(u"lost two");
  Log.Debug(u"lost three");
  fs::remove(Dir.Path("svc.log"));
  WaitForTheNextLook();
  Log.Debug(u"back");
  const auto t = Texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.front(), kDashes) << "a new file with its header";
  EXPECT_EQ(t[t.size() - 2], "[ WARN] Log: 3 lines lost, the log file could not be written");
  EXPECT_EQ(t.back(), "[DEBUG] back");
  EXPECT_EQ(AfterLineHeader(ReadLogLines(Dir.Path("old.log")).back()), "[DEBUG] before");
}

// One line lost is told in the singular.
TEST_F(TRecoveryFixture, OneLostLineIsToldAsOne) {
  Enable();
  platform::SimulateAppendFault(platform::TAppendFault::Nothing);
  Log.Debug(u"lost");
  platform::SimulateAppendFault(platform::TAppendFault::None);
  WaitForTheNextLook();
  Log.Debug(u"back");
  const auto t = Texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], "[ WARN] Log: 1 line lost, the log file could not be written");
}
