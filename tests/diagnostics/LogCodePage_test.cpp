#include <gtest/gtest.h>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTestSupport.h"

using namespace logtest;
using namespace testsupport;

// The log writes the active ANSI code page: Cyrillic as single CP1251 bytes
// where that is the code page, replacement characters under 1252.
TEST(LogCodePage, CyrillicTextInTheActiveCodePage) {
  TScratchFolder dir;
  TLogFile log;
  log.SetFileName(dir.File("svc.log"));
  log.SetEnabled(true);
  log.Debug(u"Служба запущена");
  const std::string last = AfterLineHeader(ReadLogLines(dir.Path("svc.log")).back());
  switch (platform::AnsiCodePage()) {
    case 1251:
      EXPECT_EQ(last, "[DEBUG] \xD1\xEB\xF3\xE6\xE1\xE0 \xE7\xE0\xEF\xF3\xF9\xE5\xED\xE0");
      break;
    case 1252:
      EXPECT_EQ(last, "[DEBUG] ?????? ????????");
      break;
    case 65001:
      EXPECT_EQ(last, "[DEBUG] " + Utf16ToUtf8(u"Служба запущена"));
      break;
    default:
      FAIL() << "unexpected code page " << platform::AnsiCodePage();
  }
}

// A character the code page lacks is its default character in the line, never
// a look-alike ('"', '\', 'a').
TEST(LogCodePage, NoLookAlikesInALine) {
  TScratchFolder dir;
  TLogFile log;
  log.SetFileName(dir.File("svc.log"));
  log.SetEnabled(true);
  log.Debug(u"DNS=8.8.8.8\uFF02 \uFF3C \u03B1");
  const std::string last = AfterLineHeader(ReadLogLines(dir.Path("svc.log")).back());
  switch (platform::AnsiCodePage()) {
    case 1251:
    case 1252:
      EXPECT_EQ(last, "[DEBUG] DNS=8.8.8.8? ? ?");
      break;
    case 65001:
      EXPECT_EQ(last, "[DEBUG] DNS=8.8.8.8\xEF\xBC\x82 \xEF\xBC\xBC \xCE\xB1");
      break;
    default:
      FAIL() << "unexpected code page " << platform::AnsiCodePage();
  }
}
