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

using namespace logtest;

namespace {

const std::string kDashes(60, '-');

struct RecoveryFixture : ::testing::Test {
  ScratchFolder dir;
  TLogFile log;

  void Enable() {
    log.SetFileName(dir.Name("svc.log"));
    log.SetEnabled(true);
  }
  std::vector<std::string> Texts(const std::string& name = "svc.log") {
    std::vector<std::string> out;
    for (const auto& line : ReadLines(dir.PathOf(name))) out.push_back(AfterLineHeader(line));
    return out;
  }
  // The log looks at its file at most once a second.
  static void WaitForTheNextLook() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }
};

size_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace

// On Windows std::filesystem removes and renames through DeleteFileW and
// MoveFileExW: they succeed on a file the log holds only when it opened the
// file with delete sharing.
TEST_F(RecoveryFixture, ALogRemovedOrRenamedWhileOpenGoesOnInAFileUnderItsName) {
  enum class Act { Remove, Rename, Replace };
  struct Case {
    const char* Name;
    Act What;
  };
  for (const Case& c : {Case{"removed", Act::Remove}, Case{"renamed", Act::Rename}, Case{"replaced", Act::Replace}}) {
    SCOPED_TRACE(c.Name);
    ScratchFolder own;
    TLogFile fresh;
    fresh.SetFileName(own.Name("svc.log"));
    fresh.SetEnabled(true);
    fresh.Debug(u"before");
    std::error_code ec;
    if (c.What == Act::Remove) {
      ASSERT_TRUE(fs::remove(own.PathOf("svc.log"), ec)) << ec.message();
    } else {
      fs::rename(own.PathOf("svc.log"), own.PathOf("old.log"), ec);
      ASSERT_FALSE(ec) << ec.message();
      if (c.What == Act::Replace) WriteBytes(own.PathOf("svc.log"), "someone else's\r\n");
    }
    WaitForTheNextLook();
    fresh.Debug(u"after");

    std::vector<std::string> now;
    for (const auto& line : ReadLines(own.PathOf("svc.log"))) now.push_back(AfterLineHeader(line));
    ASSERT_FALSE(now.empty()) << "the next line went to no file under the name";
    EXPECT_EQ(now.back(), "[DEBUG] after");
    EXPECT_EQ(CountOf(now, "[DEBUG] before"), 0u);
    if (c.What == Act::Replace) {
      EXPECT_EQ(now.front(), "someone else's") << "a file found under the name is continued";
      EXPECT_EQ(now.size(), 2u);
    } else {
      EXPECT_EQ(now.front(), kDashes) << "a new file starts with its header";
    }
    if (c.What != Act::Remove) EXPECT_EQ(AfterLineHeader(ReadLines(own.PathOf("old.log")).back()), "[DEBUG] before");
  }
}

// The look at the file goes on while the log writes: a file removed between
// two looks is noticed by the next one, not only by the first.
TEST_F(RecoveryFixture, ASecondRemovalIsNoticedToo) {
  Enable();
  for (const char* round : {"one", "two"}) {
    SCOPED_TRACE(round);
    log.Debug(u"before");
    std::error_code ec;
    ASSERT_TRUE(fs::remove(dir.PathOf("svc.log"), ec)) << ec.message();
    WaitForTheNextLook();
    log.Debug(u"after");
    const auto t = Texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), kDashes);
    EXPECT_EQ(t.back(), "[DEBUG] after");
  }
}
