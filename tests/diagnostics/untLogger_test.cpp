/*
 * Sends messages through a TLogger and reads the last line back from the file, past its line
 * header, to check level, name, message and exception text.
 */
#include "diagnostics/untLogger.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTestSupport.h"

using namespace logtest;
using namespace testsupport;

namespace {

// TLogger reaches the process log, so these tests point it at a scratch file
// and free it afterwards.
struct TLoggerFixture : ::testing::Test {
  TScratchFolder Dir;
  void SetUp() override {
    GlobalLog().SetFileName(Dir.File("svc.log"));
    GlobalLog().SetEnabled(true);
  }
  // Runs before Dir is destroyed, so the log is freed while its folder still exists.
  void TearDown() override { FreeGlobalLog(); }
  std::string Last() {
    const auto lines = ReadLogLines(Dir.Path("svc.log"));
    // back() on an empty vector is undefined, so an empty log yields a text that no expectation
    // matches.
    return lines.empty() ? std::string("(the log file holds no line)") : AfterLineHeader(lines.back());
  }
};

}  // namespace

TEST_F(TLoggerFixture, MessagesGoOutAsNameBlankMessage) {
  const TLogger logger(u"TPPPServiceV2");
  logger.Debug(u"Thread stopped");
  EXPECT_EQ(Last(), "[DEBUG] TPPPServiceV2 Thread stopped");
  logger.Info(u"up");
  EXPECT_EQ(Last(), "[ INFO] TPPPServiceV2 up");
}

TEST_F(TLoggerFixture, ErrorWithAndWithoutException) {
  const TLogger logger(u"n");
  const std::runtime_error boom("boom");
  logger.Error(u"x", &boom);
  EXPECT_EQ(Last(), "[ERROR] n x (boom)");
  logger.Error(u"x");
  EXPECT_EQ(Last(), "[ERROR] n x");
}
