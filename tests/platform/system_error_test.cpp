// The system's own text for an error code.
#include <gtest/gtest.h>

#include "platform/system_error.h"

namespace {

TEST(SystemErrorMessage, KnownCodeHasTextWithoutLineBreak) {
  // 2 is "file not found" on Windows and ENOENT on POSIX.
  const String text = platform::SystemErrorMessage(2);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), u'\n');
  EXPECT_NE(text.back(), u'\r');
  EXPECT_NE(text.back(), u' ');
  EXPECT_EQ(text.find(u"System error"), String::npos) << Utf16ToUtf8(text);
}

TEST(SystemErrorMessage, CodeWithoutTextNamesTheNumber) {
  const String text = platform::SystemErrorMessage(0x7FFFFFF0u);
  EXPECT_NE(text.find(u"2147483632"), String::npos) << Utf16ToUtf8(text);
}

}  // namespace
