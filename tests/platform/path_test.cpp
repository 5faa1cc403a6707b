/*
 * Checks how SplitPath cuts a path at its last backslash or colon into folder and name.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace {

// "C:\a.log" keeps "C:\" as its folder, while "C:\x\a.log" gives "C:\x" and "C:a.log" gives just
// "C".
TEST(SplitPath, DriveRootKeepsItsBackslash) {
  struct {
    const char16_t* Path;
    const char16_t* Folder;
    const char16_t* Name;
  } cases[] = {
      {u"a.log", u"", u"a.log"},           {u"C:\\a.log", u"C:\\", u"a.log"},
      {u"C:\\x\\a.log", u"C:\\x", u"a.log"}, {u"x\\y\\", u"x\\y", u""},
      {u"C:a.log", u"C", u"a.log"},        {u"", u"", u""},
  };
  for (const auto& c : cases) {
    const TPathParts p = SplitPath(c.Path);
    EXPECT_EQ(p.Folder, c.Folder) << Utf16ToUtf8(c.Path);
    EXPECT_EQ(p.Name, c.Name) << Utf16ToUtf8(c.Path);
  }
}

}  // namespace
