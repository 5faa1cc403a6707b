#include <gtest/gtest.h>

#include "platform/text.h"

TEST(Text, Utf8RoundTrip) {
  const String text = u"COM3 Служба \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"Я"), "\xD0\xAF");
}

TEST(Text, IllFormedUtf8BecomesReplacement) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");
}

TEST(Text, IntToString) {
  EXPECT_EQ(IntToString(0), u"0");
  EXPECT_EQ(IntToString(-2147483648LL), u"-2147483648");
  EXPECT_EQ(IntToString(7777), u"7777");
}

TEST(Text, AnsiRoundTripOfAscii) {
  EXPECT_EQ(platform::ToAnsi(u"tovrikservice.log"), "tovrikservice.log");
  EXPECT_EQ(platform::FromAnsi("abc"), u"abc");
}

// Characters a code page lacks become its default character, never a best-fit
// look-alike, whatever code page is active.
TEST(Text, NoLookAlikesInACodePage) {
  const struct {
    unsigned CodePage;
    std::string Expected;
  } cases[] = {
      {1252, "a?b?c?d"},
      {1251, "a?b?c?d"},
      {65001,
       "a\xEF\xBC\x82"
       "b\xEF\xBC\xBC"
       "c\xCE\xB1"
       "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(platform::ToCodePage(u"a\uFF02b\uFF3Cc\u03B1d", c.CodePage), c.Expected);
  }
  // What the code page has is converted.
  EXPECT_EQ(platform::ToCodePage(u"Ж\u00E9", 1251), "\xC6?");
  EXPECT_EQ(platform::ToCodePage(u"Ж\u00E9", 1252), "?\xE9");
  // A code page that cannot be converted to keeps ASCII only.
  EXPECT_EQ(platform::ToCodePage(u"ab\u00E9", 12345), "ab?");
}
