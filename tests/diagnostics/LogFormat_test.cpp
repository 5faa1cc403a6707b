/*
 * Checks how the log turns values into text, and then that the same text reaches a log file. The
 * first tests call the formatting functions directly and compare each result with a table row, so
 * they need no file or log object. The fixture tests point the process-wide log at a file in a
 * scratch folder, write through the level overloads or a TLogger, and read the lines back with the
 * header block stripped. They all share that one global log, so each test sets it up anew and
 * frees it afterwards.
 */
#include <gtest/gtest.h>

#include "diagnostics/BinUtils.h"
#include "diagnostics/LogFile.h"
#include "diagnostics/LogFormat.h"
#include "diagnostics/LogTestSupport.h"
#include "diagnostics/untLogger.h"

using namespace logtest;
using namespace testsupport;

namespace {

struct TQuoteCase {
  String In;
  String Out;
};

// What names the row in a failure message, since an expected text such as "()" would not tell
// which input went wrong.
struct TListCase {
  const char* What;
  TVariantArray Values;
  String Text;
};

struct TParamCase {
  const char* What;
  TParams Params;
  String Text;
};

}  // namespace

TEST(QuoteString, PrintableRunsQuotedControlCharactersInHex) {
  // A control character closes the open quote and the next printable one opens a new run: a, CR,
  // LF, b gives 'a', then #$0D#$0A, then 'b'. An apostrophe is not doubled, so the text can't be
  // reliably parsed back. The zero character is built by count because a literal holding it would
  // end there and test the empty string instead.
  const TQuoteCase cases[] = {
      {u"", u"''"},         {u"ab", u"'ab'"},       {u"a\r\nb", u"'a'#$0D#$0A'b'"}, {u"\t", u"#$09"},
      {u"\rx", u"#$0D'x'"}, {u"x\x1F", u"'x'#$1F"}, {String(1, u'\0'), u"#$00"},    {u"it's", u"'it's'"},
      {u"Ж", u"'Ж'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteString(c.In), c.Out) << Utf16ToUtf8(c.In);
}

TEST(VariantToLogText, NullQuotedStringsAndPlainValues) {
  // Currency takes its raw integer, scaled by 10000: 123400 shows as 12.34 and 1 as 0.0001. A date
  // counts days from 30.12.1899 with the time of day as the fraction, so 45721.5 is noon on
  // 05.03.2025, while a whole number shows no time.
  const std::pair<TVariant, String> cases[] = {
      {TVariant::Null(), u"NULL"},
      {TVariant(), u""},
      {TVariant::Integer(-5), u"-5"},
      {TVariant::Int64(9000000000LL), u"9000000000"},
      {TVariant::Boolean(true), u"True"},
      {TVariant::Boolean(false), u"False"},
      {TVariant::Double(1.5), u"1.5"},
      {TVariant::Double(0.1), u"0.1"},
      {TVariant::Double(1e20), u"1e+20"},
      {TVariant::Currency(123400), u"12.34"},
      {TVariant::Currency(-50000), u"-5"},
      {TVariant::Currency(1), u"0.0001"},
      {TVariant::Date(45721.0), u"05.03.2025"},
      {TVariant::Date(45721.5), u"05.03.2025 12:00:00"},
      {TVariant::Date(0.0), u"30.12.1899"},
      {TVariant::OleStr(u"x"), u"'x'"},
      {TVariant::StrArg(u"x"), u"'x'"},
      {TVariant::AnsiString("abc"), u"'abc'"},
      {TVariant::UnicodeString(u"plain"), u"plain"},
      // The type code counts as a whole: a string by reference is not quoted.
      {TVariant::OfType(VarString | VarByRef, u"ref"), u"ref"},
      {TVariant::OfType(VarOleStr | VarArray, u"arr"), u"arr"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantToLogText(c.first), c.second) << c.first.VType();
}

TEST(FormatValueList, SeparatorDependsOnTheTextSoFar) {
  // A separator goes in once the text so far is not empty, whatever the position in the list. A
  // leading empty value therefore leaves no trace, "(5)", while one after 5 still adds its
  // separator, "(5, , 6)".
  const TListCase cases[] = {
      {"empty", {}, u"()"},
      {"empty value first", {TVariant(), TVariant::Integer(5)}, u"(5)"},
      {"empty value between", {TVariant::Integer(5), TVariant(), TVariant::Integer(6)}, u"(5, , 6)"},
      {"null and string", {TVariant::Null(), TVariant::OleStr(u"")}, u"(NULL, '')"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatValueList(c.Values), c.Text) << c.What;
}

TEST(FormatParams, EveryCellKind) {
  int object = 0;
  const void* address = &object;
  // The address differs from run to run, so the expected decimal text is computed here, going
  // through an integer of pointer size.
  const String addressText = IntToString(static_cast<long long>(reinterpret_cast<uintptr_t>(address)));
  // A typed null, unlike a bare nullptr: it stays a string parameter and shows as '', where
  // nullptr shows as 0.
  const char* nullText = nullptr;
  const char16_t wide[] = u"w";
  const char16_t* nullWide = nullptr;
  const wchar_t* windowsWide = L"w";
  // An array decays to a pointer to non-const characters, which overload resolution treats apart
  // from the const one; both must end up as PWideChar.
  wchar_t writableWide[] = L"w";
  const wchar_t* nullWindowsWide = nullptr;
  const TParamCase cases[] = {
      {"integer, Boolean, wide string", {1, true, TParam::WideString(u"x")}, u"(1, True, 'x')"},
      {"8-bit character", {'c'}, u"('c')"},
      {"extended", {2.25}, u"(2.25)"},
      {"short string", {TParam::ShortString("abc")}, u"('abc')"},
      {"pointer", {address}, u"(" + addressText + u")"},
      {"zero-terminated 8-bit string", {"abc"}, u"('abc')"},
      {"null zero-terminated 8-bit string", {nullText}, u"('')"},
      {"object", {TParam::Object(address)}, u"(" + addressText + u")"},
      {"interface", {TParam::Interface(address)}, u"(" + addressText + u")"},
      {"null pointer", {nullptr}, u"(0)"},
      {"8-bit string", {std::string("a\rb")}, u"('a'#$0D'b')"},
      {"empty 8-bit string", {std::string()}, u"('')"},
      {"currency", {TParam::Currency(25000)}, u"(2.5)"},
      {"value", {TVariant::UnicodeString(u"shown")}, u"(shown)"},
      {"64-bit integer", {int64_t{-9000000000LL}}, u"(-9000000000)"},
      {"unsigned 32-bit", {uint32_t{4000000000u}}, u"(4000000000)"},
      // Class references and 16-bit texts show as NULL.
      {"class", {TParam::Class(address)}, u"(NULL)"},
      {"16-bit character", {u'w'}, u"(NULL)"},
      {"zero-terminated 16-bit string", {wide}, u"(NULL)"},
      {"null zero-terminated 16-bit string", {nullWide}, u"(NULL)"},
      {"Windows wide string", {windowsWide}, u"(NULL)"},
      {"writable Windows wide string", {writableWide}, u"(NULL)"},
      {"null Windows wide string", {nullWindowsWide}, u"(NULL)"},
      {"Unicode string", {String(u"u")}, u"(NULL)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatParams(c.Params), c.Text) << c.What;
  EXPECT_EQ(TParam(int16_t{7}).Kind(), TParamKind::Integer);
  EXPECT_EQ(TParam(windowsWide).Kind(), TParamKind::PWideChar);
  EXPECT_EQ(TParam(writableWide).Kind(), TParamKind::PWideChar);
  EXPECT_EQ(TParam(int64_t{7}).Kind(), TParamKind::Int64);
  // A short string holds at most 255 bytes, so 300 are cut to 255.
  EXPECT_EQ(TParam(TParam::ShortString(std::string(300, 'x'))).AsBytes().size(), 255u);
}

TEST(BytesToHex, UppercasePairsSeparatedByOneBlank) {
  // The byte FF guards against sign extension: widened from a signed char without a mask it would
  // print more than two digits.
  EXPECT_EQ(BytesToHex(std::string("\x7E\xFF\x03", 3)), "7E FF 03");
  EXPECT_EQ(BytesToHex("\x0A"), "0A");
  EXPECT_EQ(BytesToHex(std::string(1, '\0')), "00");
  EXPECT_EQ(BytesToHex(""), "");
}

namespace {

struct TFormatLogFixture : ::testing::Test {
  TScratchFolder Dir;
  void SetUp() override {
    GlobalLog().SetFileName(Dir.File("svc.log"));
    GlobalLog().SetEnabled(true);
  }
  // Runs before Dir is destroyed, so the global log is gone before its scratch folder object.
  void TearDown() override { FreeGlobalLog(); }
  // Texts after the line header, of the lines written after the header block.
  std::vector<std::string> Written() {
    std::vector<std::string> out;
    int dashes = 0;
    for (const auto& line : ReadLogLines(Dir.Path("svc.log"))) {
      const std::string text = AfterLineHeader(line);
      // The header block lies between two lines of 60 dashes. Everything up to and including the
      // second is skipped, and later dash lines are kept. If the file has fewer than two, the
      // result is empty.
      if (dashes < 2) {
        dashes += text == std::string(60, '-');
        continue;
      }
      out.push_back(text);
    }
    return out;
  }
};

}  // namespace

TEST_F(TFormatLogFixture, LevelOverloadsAppendListAndResult) {
  TLogFile& log = GlobalLog();
  log.Debug(u"Open", {3, "abc"}, TVariant::Boolean(true));
  // Empty braces must choose the parameter list, giving "Empty()", and not a default value as the
  // result.
  log.Info(u"Empty", {});
  log.Error(u"E", {});
  log.Trace(u"T", {1, 2});
  // Without braces the value is the result and follows an equals sign, with no parentheses.
  log.Debug(u"Count", TVariant::Integer(7));
  log.Debug(u"One", {TVariant::Integer(1)});  // a braced list is a parameter list
  // A named list goes through the overloads as an lvalue, which the braced calls above don't
  // exercise.
  const TParams kept = {TParam::WideString(u"w")};
  log.Debug(u"Kept", kept);
  log.Error(u"Kept", kept);
  log.Debug(u"Kept", kept, TVariant::Null());
  const std::vector<std::string> expected = {"[DEBUG] Open(3, 'abc')=True",
                                             "[ INFO] Empty()",
                                             "[ERROR] E()",
                                             "[TRACE] T(1, 2)",
                                             "[DEBUG] Count=7",
                                             "[DEBUG] One(1)",
                                             "[DEBUG] Kept('w')",
                                             "[ERROR] Kept('w')",
                                             "[DEBUG] Kept('w')=NULL"};
  EXPECT_EQ(Written(), expected);
}

TEST_F(TFormatLogFixture, LoggerWritesMethodValuesSeparatorsAndDumps) {
  const TLogger logger(u"n");
  logger.WriteMethodName(u"Start");
  logger.WriteMethodValue(u"Count", TVariant::Integer(7));
  // Method values are written plain: the string has no quotes and the null below leaves nothing
  // after the colon, unlike in VariantToLogText.
  logger.WriteMethodValue(u"Name", TVariant::OleStr(u"x"));
  logger.WriteMethodValue(u"Gone", TVariant::Null());
  logger.WriteSeparator();
  const std::vector<std::string> expected = {"[DEBUG] n Start", "[DEBUG] n Count: 7", "[DEBUG] n Name: x",
                                             "[DEBUG] n Gone: ", "[ INFO] n " + std::string(60, '-')};
  EXPECT_EQ(Written(), expected);
}

TEST_F(TFormatLogFixture, DumpsTwentyBytesPerLine) {
  const TLogger logger(u"n");
  std::string bytes;
  // 45 bytes split into 20, 20 and 5, the last row being 28 to 2C. The 40-byte dump must end after
  // two full rows with no empty third, yet empty data still writes one line with just the prefix.
  for (int i = 0; i < 45; ++i) bytes += static_cast<char>(i);
  const std::string row1 = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13";
  const std::string row2 = "14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27";
  logger.WriteRxData(bytes);
  logger.WriteTxData(bytes.substr(0, 40));
  logger.WriteRxData("");
  logger.WriteData(u"> ", "\xFF");
  const std::vector<std::string> expected = {
      "[DEBUG] n <- " + row1, "[DEBUG] n <- " + row2, "[DEBUG] n <- 28 29 2A 2B 2C",
      "[DEBUG] n -> " + row1, "[DEBUG] n -> " + row2, "[DEBUG] n <- ",
      "[DEBUG] n > FF"};
  EXPECT_EQ(Written(), expected);
}
