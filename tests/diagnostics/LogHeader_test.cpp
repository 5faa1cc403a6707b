#include "diagnostics/LogHeader.h"

#include <gtest/gtest.h>

#include <vector>

// The system line of the header block: a service pack only when there is one,
// the edition from the processor, not from the build.
TEST(OsDescription, NameServicePackVersionBuildAndEdition) {
  struct TCase {
    platform::TOsVersion Version;
    bool X64;
    String Text;
  };
  const TCase cases[] = {
      {{u"Windows 10", 10, 0, 19045, 0}, true, u"Windows 10 (Version 10.0, Build 19045, 64-bit Edition)"},
      {{u"Windows XP", 5, 1, 2600, 3}, false, u"Windows XP Service Pack 3 (Version 5.1, Build 2600, 32-bit Edition)"},
      {{u"Windows 7", 6, 1, 7601, 1}, true, u"Windows 7 Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)"},
      {{u"Windows", 10, 0, 26100, 0}, false, u"Windows (Version 10.0, Build 26100, 32-bit Edition)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(OsDescription(c.Version, c.X64), c.Text) << Utf16ToUtf8(c.Text);
}

// SetHeader's text becomes lines at CR LF, CR or LF; a last break adds no
// empty line, an empty line between two breaks is kept.
TEST(SplitHeaderLines, BreaksAtCrLfCrOrLf) {
  const std::pair<String, std::vector<String>> cases[] = {
      {u"", {}},
      {u"one", {u"one"}},
      {u"first\r\nsecond\n", {u"first", u"second"}},
      {u"a\rb", {u"a", u"b"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"a\r\n", {u"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitHeaderLines(c.first), c.second) << Utf16ToUtf8(c.first);
}
