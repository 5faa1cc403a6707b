#include <gtest/gtest.h>

#include "platform/text.h"

TEST(Text, Utf8RoundTrip) {
  const String text = u"COM3 Служба \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"Я"), "\xD0\xAF");
}

TEST(Text, IllFormedUtf8BecomesReplacement) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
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
