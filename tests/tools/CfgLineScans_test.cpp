// tovrikcfg's scans of the settings file's lines: what a rewrite drops and
// which line shows the service's reading of a UTF-8 file. Each line is what
// the service's read makes of it; the numbers are an editor's, CR LF one break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CfgEncodingNotes.h"
#include "CfgReport.h"
#include "CfgRewrite.h"
#include "CfgSettingsBytes.h"
#include "settings/PPPServiceSettings.h"

namespace {

// The bytes open with the UTF-16 little-endian mark FF FE, then each code unit goes low byte
// first: ж, U+0436, becomes 36 04. A surrogate pair would stay two units in their order.
std::string Utf16LE(const std::u16string& AText) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : AText) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

// The read has to come first: it fills the record that RewriteLoss then sets against the same
// bytes. The settings object is needed for the read alone and its values are dropped. The texts
// become UTF-8 so that they compare with the narrow literals below, which must therefore be
// compiled as UTF-8 too.
std::vector<std::string> Warnings(const std::string& ABytes) {
  TPPPServiceSettings settings;
  TReadRecord record;
  ReadSettingsFromBytes(&ABytes, settings, &record);
  std::vector<std::string> warnings;
  for (const String& w : RewriteLoss(ABytes, record, {}).Warnings) warnings.push_back(Utf16ToUtf8(w));
  return warnings;
}

// Six register keys, each once, the last line ended by CR LF so that a row can append further key
// lines. The repeated-key row expects the DNS value given here in its warning, so the two must
// change together.
const char kRegister[] =
    "TCPPort=7777\r\nTCPPortKKT=7778\r\nSocksPort=1080\r\nIP=10.0.0.1\r\nIPKKT=10.0.0.2\r\nDNS=8.8.8.8\r\n";

// Comments and lines outside any section, which the service passes over.
TEST(CfgRewriteLoss, LinesTheServicePassesOver) {
  const struct {
    const char* Name;
    // A std::string keeps its length: the UTF-16 row holds zero bytes, at which a plain C string
    // would end.
    std::string Bytes;
    // Texts are expected with the blanks around them cut off. \x01, \x1F and \x02 go as blanks,
    // while \x7F stays in the text.
    std::vector<std::string> Warnings;
  } cases[] = {
      {"a comment", "; shop 12\r\n[settings]\r\nLog=1\r\n", {"комментарий будет удалён, строка 1: ; shop 12"}},
      {"blank lines count", "\r\n \t \r\n\r\n;x\r\n", {"комментарий будет удалён, строка 4: ;x"}},
      {"a comment after blanks, blanks after it", " \t ;  x \t\r\n", {"комментарий будет удалён, строка 1: ;  x"}},
      {"control characters are blanks", "\x01\x1F; x\x7F\x02\r\n", {"комментарий будет удалён, строка 1: ; x\x7F"}},
      {"a line before the first section",
       "Log=1\r\n[settings]\r\nLog=1\r\n",
       {"строка вне секций будет удалена, строка 1: Log=1"}},
      {"a key without a value before the first section",
       "  Log  \r\n",
       {"строка вне секций будет удалена, строка 1: Log"}},
      {"a section with blanks inside and around",
       "  [ settings ]  \r\nLog=1\r\n; end\r\n",
       {"комментарий будет удалён, строка 3: ; end"}},
      {"an empty section name opens a section", "[]\r\nLog=1\r\n", {}},
      {"a bracket alone is no section",
       "[\r\nLog=1\r\n",
       {"строка вне секций будет удалена, строка 1: [", "строка вне секций будет удалена, строка 2: Log=1"}},
      {"a comment after a section name is no section",
       "[settings] ; main\r\nLog=1\r\n",
       {"строка вне секций будет удалена, строка 1: [settings] ; main",
        "строка вне секций будет удалена, строка 2: Log=1"}},
      {"a comment inside brackets", "[;x]\r\n;x\r\n", {"комментарий будет удалён, строка 2: ;x"}},
      {"CR alone ends a line",
       "Log=1\r;a\r[settings]\r;b",
       {"строка вне секций будет удалена, строка 1: Log=1", "комментарий будет удалён, строка 2: ;a",
        "комментарий будет удалён, строка 4: ;b"}},
      {"LF alone ends a line", "\n\n;a\n", {"комментарий будет удалён, строка 3: ;a"}},
      {"LF CR is two line ends",
       "x\n\r;a",
       {"строка вне секций будет удалена, строка 1: x", "комментарий будет удалён, строка 3: ;a"}},
      {"CR CR LF is two line ends",
       "x\r\r\n;a",
       {"строка вне секций будет удалена, строка 1: x", "комментарий будет удалён, строка 3: ;a"}},
      {"no line end at the end", "[settings]\r\n;a", {"комментарий будет удалён, строка 2: ;a"}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF; \xD0\xB6\r\n[settings]\r\n", {"комментарий будет удалён, строка 1: ; ж"}},
      {"UTF-16 with a mark",
       Utf16LE(u"[settings]\r\n\r\n ; журнал\r\n"),
       {"комментарий будет удалён, строка 3: ; журнал"}},
  };
  // Whole lists are compared, so a missing, extra or reordered warning fails its row, and the rows
  // after it still run.
  for (const auto& c : cases) EXPECT_EQ(Warnings(c.Bytes), c.Warnings) << c.Name;
}

// Keys a save does not write back: unknown to the section's kind, or repeated.
TEST(CfgRewriteLoss, KeysNotWrittenBack) {
  const struct {
    const char* Name;
    // Rows that join pieces start from a std::string, since two literals or pointers cannot be
    // added with +.
    std::string Bytes;
    std::vector<std::string> Warnings;
  } cases[] = {
      {"the service's keys in any letter case", "[settings]\r\nlog=1\r\nLOGFILE=x\r\nlogMaxSizeMb=1\r\n", {}},
      {"an unknown key in the settings section",
       "[SETTINGS]\r\nLog=1\r\nColor=red\r\n",
       {"[SETTINGS] неизвестный ключ будет удалён: Color=red"}},
      {"a register's key in the settings section",
       "[settings]\r\nTCPPort=1\r\n",
       {"[settings] неизвестный ключ будет удалён: TCPPort=1"}},
      {"the register's keys in any letter case",
       std::string("[COM3]\r\n") + "tcpport=7777\r\nTCPPORTKKT=7778\r\n" +
           "socksport=1080\r\nip=10.0.0.1\r\nipkkt=10.0.0.2\r\ndns=8.8.8.8\r\n",
       {}},
      {"a service key in a register section, one without a value",
       std::string("[COM3]\r\n") + kRegister + "Log=1\r\nNote\r\n",
       {"[COM3] неизвестный ключ будет удалён: Log=1", "[COM3] неизвестный ключ будет удалён: Note"}},
      {"a repeated key",
       std::string("[COM3]\r\n") + kRegister + "dns=1.1.1.1\r\n",
       {"[COM3] повторный ключ будет удалён (действует последний): DNS=8.8.8.8"}},
  };
  // Rows with an empty list matter as much as the others: a key match that minded letter case
  // would fail them.
  for (const auto& c : cases) EXPECT_EQ(Warnings(c.Bytes), c.Warnings) << c.Name;
}

// A UTF-8 file without a mark: the note shows a line as the service reads it,
// the first key line with letters beyond ASCII, else the first such line.
TEST(CfgEncodingNotes, LineShownOfAUtf8File) {
  if (platform::AnsiCodePage() == 65001) GTEST_SKIP() << "UTF-8 is the ANSI code page: such a file reads as saved";
  // A key line needs an equals sign, so a bare ж loses to x=ж on the next line. Brackets make a
  // section when they enclose the whole line: [ж]=1 and x=[ж] both count as key lines.
  const struct {
    const char* Name;
    std::string Bytes;
    const char16_t* Shown;
  } cases[] = {
      {"a key line before an earlier comment", "; \xD0\xB6\r\n[settings]\r\nLogFile=D:\\\xD0\xB6\r\n",
       u"LogFile=D:\\ж"},
      {"without a key line, the first line", "; \xD0\xB6\r\n[\xD0\xB6]\r\n", u"; ж"},
      {"without a key line, a section", "[\xD0\xB6]\r\n; \xD0\xB6\r\n", u"[ж]"},
      {"a key without a value is no key line", "\xD0\xB6\r\nx=\xD0\xB6\r\n", u"x=ж"},
      {"without blanks around", " \t LogFile = \xD0\xB6 \t\r\n", u"LogFile = ж"},
      {"CR alone ends a line", "; \xD0\xB6\rLog=\xD0\xB6\r", u"Log=ж"},
      {"a value that looks like a section", "; \xD0\xB6\r\nx=[\xD0\xB6]\r\n", u"x=[ж]"},
      {"a key line in brackets", "; \xD0\xB6\r\n[\xD0\xB6]=1\r\n", u"[ж]=1"},
  };
  for (const auto& c : cases) {
    const TEncodingNotes notes = EncodingNotes(c.Bytes);
    // One note is expected even where two lines have letters beyond ASCII. The assertion stops the
    // test here because the next check reads Notes[0], which an empty list does not have.
    ASSERT_EQ(notes.Notes.size(), 1u) << c.Name;
    // The closing quote is part of the search, so the shown line must match from end to end:
    // blanks left around it or a cut tail would fail. The misread form is not checked, as it
    // depends on the machine's code page.
    EXPECT_NE(notes.Notes[0].find(u"вместо «" + String(c.Shown) + u"»"), String::npos)
        << c.Name << ": " << Utf16ToUtf8(notes.Notes[0]);
  }
}

}  // namespace
