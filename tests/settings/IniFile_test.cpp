/*
 * Loads small INI texts and byte strings into a TIniFile and checks what its readers return and
 * what its savers write out. LoadFromText covers the rules for lines, names and values, while
 * LoadFromBytes adds the choice of encoding from the leading bytes. Tests share no state, since
 * each builds its own object. Only the last test loads one object several times, comparing it
 * after each load with a new object given the same bytes.
 */
#include <gtest/gtest.h>

#include "settings/IniFile.h"

namespace {

TEST(IniFile, LineRules) {
  TIniFile ini;
  // Lines here end in CR LF, a lone CR or a lone LF, and the last has no end at all. The "key one"
  // line splits at its first equals sign, and blanks and tabs are trimmed from both halves, so the
  // later equals sign stays in the value.
  ini.LoadFromText(
      u"Orphan=before any section\r\n"
      u"  [ Alpha ]  \r\n"
      u"; comment=1\r\n"
      u"\t key one \t=\t value = with equals \t\r"
      u"bare\n"
      u"empty=\n"
      u"\n"
      u"[Beta]\r\n"
      u"k=v");
  EXPECT_EQ(ini.ReadSections(), (std::vector<String>{u"Alpha", u"Beta"}));
  EXPECT_FALSE(ini.ValueExists(u"Alpha", u"Orphan"));
  EXPECT_FALSE(ini.ValueExists(u"Alpha", u"; comment"));
  EXPECT_EQ(ini.ReadString(u"Alpha", u"key one", u"-"), u"value = with equals");
  // A line with no equals sign makes a key that exists but has no value, so ReadString gives the
  // default. The line "empty=" does have a value, the empty string, and that is returned instead.
  EXPECT_TRUE(ini.ValueExists(u"Alpha", u"bare"));
  EXPECT_EQ(ini.ReadString(u"Alpha", u"bare", u"default"), u"default");
  EXPECT_EQ(ini.ReadString(u"Alpha", u"empty", u"default"), u"");
  EXPECT_EQ(ini.ReadString(u"Alpha", u"absent", u"default"), u"default");
  EXPECT_EQ(ini.ReadString(u"Beta", u"k", u""), u"v");
}

TEST(IniFile, SectionLineNeedsBothBrackets) {
  TIniFile ini;
  // "[B" and "B]" each lack a bracket, so they become bare keys of section A. "[]" has both and
  // opens a section whose name is empty, which then owns x.
  ini.LoadFromText(u"[A]\r\n[B\r\nB]\r\n[]\r\nx=1\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<String>{u"A", u""}));
  EXPECT_TRUE(ini.ValueExists(u"A", u"[B"));
  EXPECT_TRUE(ini.ValueExists(u"A", u"B]"));
  EXPECT_EQ(ini.ReadString(u"", u"x", u""), u"1");
}

TEST(IniFile, RepeatedSectionContinuesTheFirstAndLastKeyWins) {
  TIniFile ini;
  // [com3] and [Com3] match COM3, so their keys join it and the list keeps the first spelling and
  // place. IP=1 is then overridden by the later ip=2, while DNS from the first block stays
  // readable.
  ini.LoadFromText(u"[COM3]\r\nIP=1\r\nDNS=a\r\n[other]\r\n[com3]\r\nip=2\r\n[Com3]\r\nX=y\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<String>{u"COM3", u"other"}));
  EXPECT_EQ(ini.ReadString(u"COM3", u"IP", u""), u"2");
  EXPECT_EQ(ini.ReadString(u"cOm3", u"dns", u""), u"a");
  EXPECT_EQ(ini.ReadString(u"COM3", u"x", u""), u"y");
}

TEST(IniFile, CyrillicNamesMatchInAnyLetterCase) {
  TIniFile ini;
  ini.LoadFromText(u"[Касса Ёж]\r\nКлюч=значение\r\n[КАССА ЁЖ]\r\nДругой=1\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<String>{u"Касса Ёж"}));
  EXPECT_EQ(ini.ReadString(u"касса ёж", u"КЛЮЧ", u""), u"значение");
  EXPECT_EQ(ini.ReadString(u"КАССА ЁЖ", u"другой", u""), u"1");
  EXPECT_FALSE(ini.SectionExists(u"касса еж"));  // Ё and Е are different letters
}

TEST(IniFile, WritingReplacesTheLastOccurrenceOrAppends) {
  TIniFile ini;
  ini.LoadFromText(u"[COM3]\r\nOther=keep\r\nIP=1\r\nIP=2\r\n");
  // Of the two IP lines only the last, IP=2, takes the new value. IP=1 stays in the file, and the
  // key keeps its spelling there although the call passes "ip".
  ini.WriteString(u"com3", u"ip", u"3");
  ini.WriteInteger(u"COM3", u"TCPPort", -5);
  ini.WriteBool(u"New", u"Flag", true);
  // A new key goes after the last one of its section and a new section at the end. Saving puts an
  // empty line after each section, even where the loaded text had none.
  EXPECT_EQ(ini.SaveToText(), u"[COM3]\r\nOther=keep\r\nIP=1\r\nIP=3\r\nTCPPort=-5\r\n\r\n[New]\r\nFlag=1\r\n\r\n");
  ini.EraseSection(u"COM3");
  EXPECT_EQ(ini.SaveToText(), u"[New]\r\nFlag=1\r\n\r\n");
  ini.Clear();
  EXPECT_EQ(ini.SaveToText(), u"");
}

TEST(IniFile, ValueForms) {
  TIniFile ini;
  ini.LoadFromText(
      u"[s]\r\nA=0x1F90\r\nB=abc\r\nC= 8080 \r\nD\r\nE=\r\nF=$FFFFFFFF\r\n"
      u"T1=false\r\nT2=0\r\nT3=00\r\nT4=0x0\r\nT5=$0\r\nT6=2\r\nT7=yes\r\nT8=-1\r\n");
  // Hexadecimal 1F90 is 8080, and $FFFFFFFF fills all 32 bits, so it reads as -1. The default 7
  // covers text that is no number, a bare key, an empty value and an absent key alike.
  EXPECT_EQ(ini.ReadInteger(u"s", u"A", 7), 8080);
  EXPECT_EQ(ini.ReadInteger(u"s", u"B", 7), 7);
  EXPECT_EQ(ini.ReadInteger(u"s", u"C", 7), 8080);
  EXPECT_EQ(ini.ReadInteger(u"s", u"D", 7), 7);
  EXPECT_EQ(ini.ReadInteger(u"s", u"E", 7), 7);
  EXPECT_EQ(ini.ReadInteger(u"s", u"F", 7), -1);
  EXPECT_EQ(ini.ReadInteger(u"s", u"absent", 7), 7);
  // ReadBool goes by number: zero in any of these spellings is false, and 2 or -1 is true. Words
  // are no numbers, so "false" returns whichever default is passed, even true.
  EXPECT_TRUE(ini.ReadBool(u"s", u"T1", true));
  EXPECT_FALSE(ini.ReadBool(u"s", u"T1", false));
  for (const char16_t* key : {u"T2", u"T3", u"T4", u"T5"}) EXPECT_FALSE(ini.ReadBool(u"s", key, true));
  EXPECT_TRUE(ini.ReadBool(u"s", u"T6", false));
  EXPECT_FALSE(ini.ReadBool(u"s", u"T7", false));
  EXPECT_TRUE(ini.ReadBool(u"s", u"T8", false));
  EXPECT_TRUE(ini.ReadBool(u"s", u"E", true));
}

struct TEncodingCase {
  const char* Name;
  std::string Bytes;
  TTextEncoding Encoding;
};

TEST(IniFile, ByteOrderMarksAreReadAndWrittenBack) {
  // The UTF-16 texts contain zero bytes, so their length is given: 2 bytes of mark and 10 units of
  // 2 make 22. Without it the string would end at the first zero.
  const TEncodingCase cases[] = {
      {"UTF-8", "\xEF\xBB\xBF[\xD0\x9A]\r\nk=\xD1\x8F\r\n", TTextEncoding::Utf8},
      {"UTF-16 LE", std::string("\xFF\xFE[\0\x1A\x04]\0\r\0\n\0k\0=\0\x4F\x04\r\0\n\0", 22), TTextEncoding::Utf16LE},
      {"UTF-16 BE", std::string("\xFE\xFF\0[\x04\x1A\0]\0\r\0\n\0k\0=\x04\x4F\0\r\0\n", 22), TTextEncoding::Utf16BE},
  };
  for (const TEncodingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TIniFile ini;
    ini.LoadFromBytes(c.Bytes);
    EXPECT_EQ(ini.Encoding(), c.Encoding);
    EXPECT_EQ(ini.ReadString(u"к", u"K", u""), u"я");
    // Written back the file has the same mark and, after the section, an empty line.
    TIniFile again;
    again.LoadFromBytes(ini.SaveToBytes());
    EXPECT_EQ(again.Encoding(), c.Encoding);
    EXPECT_EQ(again.ReadString(u"К", u"k", u""), u"я");
    // Two bytes are enough to tell the three marks apart.
    EXPECT_EQ(ini.SaveToBytes().substr(0, 2), c.Bytes.substr(0, 2));
  }
}

TEST(IniFile, OddUtf16LengthAndBareMarks) {
  TIniFile ini;
  // The mark and seven units take 16 bytes, and the 17th is half a unit. It becomes U+FFFD after
  // the v rather than the letter A or nothing.
  ini.LoadFromBytes(std::string("\xFF\xFE[\0a\0]\0\n\0k\0=\0v\0\x41", 17));
  EXPECT_EQ(ini.ReadString(u"a", u"k", u""), u"v\uFFFD");  // a lone last byte
  // The last entry is a UTF-8 mark cut short, which must not produce a section either.
  for (const char* mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB"}) {
    TIniFile bare;
    bare.LoadFromBytes(mark);
    EXPECT_TRUE(bare.ReadSections().empty());
  }
}

// One object loading file after file keeps its storage; nothing of an earlier
// file, or of what was written into it, may show through.
TEST(IniFile, OneObjectReadsFileAfterFileAsFreshOnesDo) {
  // The large text goes first so that the shorter files load over its remains. The last file is
  // its first 40 bytes, which end exactly after "key2=", so a stale "value 2" left in storage
  // would show up as that key's value.
  std::string large = "[big]\r\n";
  for (int i = 0; i < 300; ++i) large += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  const std::string files[] = {
      large,
      std::string("\xFF\xFE[\0\x1A\x04]\0\r\0\n\0k\0=\0\x4F\x04\r\0\n\0", 22),
      "[a]\r\nk=v\r\n",
      "[a]\r\nk=\xCA\xCE\r\n",  // not ASCII: the code page decides, after an ASCII start
      "\xEF\xBB\xBF[b]\nx=\xD1\x8F\n",
      "",
      large.substr(0, 40),
  };
  TIniFile reused;
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.substr(0, 12));
    // Written before each load, so the load must drop edits as well as the file read before.
    reused.WriteString(u"written", u"k", u"left over");
    reused.LoadFromBytes(bytes);
    TIniFile fresh;
    fresh.LoadFromBytes(bytes);
    EXPECT_EQ(reused.Encoding(), fresh.Encoding());
    EXPECT_EQ(reused.ReadSections(), fresh.ReadSections());
    EXPECT_EQ(reused.SaveToBytes(), fresh.SaveToBytes());
    EXPECT_FALSE(reused.SectionExists(u"written"));
  }
}

}  // namespace
