/*
 * Checks two text functions, TryStrToInt32 and SameTextFolded, by running each over tables of
 * inputs. The first must both report whether a text converts and deliver the number, and the
 * second must accept letters that differ only in case and reject those that merely look alike.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "settings/IniSyntax.h"

namespace {

struct TCase {
  const char16_t* Text;
  bool Converts;
  int32_t Value;
};

// Decimal numbers must fit 32 signed bits, though leading zeros do not count against them.
// Hexadecimal may use all 32 bits, so $80000000 is INT32_MIN, and negating it gives the same value
// again. Leading blanks are accepted, but a leading tab, a trailing blank or a blank after the
// sign is not.
const TCase kCases[] = {
    {u"0", true, 0},
    {u"7777", true, 7777},
    {u"007", true, 7},
    {u"+12", true, 12},
    {u"-2", true, -2},
    {u"2147483647", true, 2147483647},
    {u"-2147483648", true, INT32_MIN},
    {u"0000000000002147483647", true, 2147483647},
    {u"2147483648", false, 0},
    {u"-2147483649", false, 0},
    {u"99999999999999999999", false, 0},
    {u"$FFFFFFFF", true, -1},
    {u"$80000000", true, INT32_MIN},
    {u"-$80000000", true, INT32_MIN},
    {u"-$10", true, -16},
    {u"0x1F90", true, 8080},
    {u"0X1f90", true, 8080},
    {u"x10", true, 16},
    {u"X10", true, 16},
    {u"$0", true, 0},
    {u"0x0", true, 0},
    {u"$00000001", true, 1},
    {u"$100000000", false, 0},  // nine hexadecimal digits
    {u"$", false, 0},
    {u"0x", false, 0},
    {u"", false, 0},
    {u"-", false, 0},
    {u"+", false, 0},
    {u"   42", true, 42},
    {u" -42", true, -42},
    {u"\t42", false, 0},
    {u"42 ", false, 0},
    {u"- 42", false, 0},
    {u"4 2", false, 0},
    {u"abc", false, 0},
    {u"12a", false, 0},
    {u"0x1G", false, 0},
    {u"$-1", false, 0},
    {u"+-1", false, 0},
    {u"1.0", false, 0},
    {u"\uFF11", false, 0},  // a full-width digit is no digit
};

TEST(IntegerSyntax, Table) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    // No row expects 12345, so a failed conversion that still writes its output is noticed.
    int32_t value = 12345;
    EXPECT_EQ(TryStrToInt32(c.Text, value), c.Converts);
    EXPECT_EQ(value, c.Converts ? c.Value : 12345);  // unchanged when it does not convert
  }
}

TEST(CaseFold, Letters) {
  const std::pair<const char16_t*, const char16_t*> same[] = {
      {u"SETTINGS", u"settings"}, {u"ÀÉÎÕÜÞ", u"àéîõüþ"},         {u"ĀĞŁŽ", u"āğłž"}, {u"ΑΩΆΏ", u"αωάώ"},
      {u"АЯЁЂЏ", u"аяёђџ"},       {u"ѢҐӁӐԮ", u"ѣґӂӑԯ"}, {u"ԱՖ", u"աֆ"},     {u"ḀẠỸ", u"ḁạỹ"},
      {u"ＡＺ", u"ａｚ"}};
  for (const auto& p : same) EXPECT_TRUE(SameTextFolded(p.first, p.second)) << Utf16ToUtf8(p.first);
  // × and ÷ lie 32 code points apart, just as many capitals and small letters do, yet are no pair.
  // The two A's are Latin and Cyrillic, and "ab" against "abc" shows that a common beginning is
  // not enough.
  const std::pair<const char16_t*, const char16_t*> different[] = {
      {u"×", u"÷"}, {u"I", u"ı"}, {u"A", u"А"}, {u"ab", u"abc"}, {u"Е", u"Ё"}};
  for (const auto& p : different) EXPECT_FALSE(SameTextFolded(p.first, p.second)) << Utf16ToUtf8(p.first);
}

}  // namespace
