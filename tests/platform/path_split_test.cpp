// Folder and file-name parts of paths, with each caller's set of separators.
#include <gtest/gtest.h>

#include "platform/path_split.h"

namespace {

using platform::TPathSeparators;

constexpr TPathSeparators kDrive = TPathSeparators::BackslashOrColon;
constexpr TPathSeparators kSlash = TPathSeparators::BackslashOrSlash;
constexpr TPathSeparators kAll = TPathSeparators::BackslashSlashOrColon;

struct TSplitCase {
  const char16_t* Path;
  TPathSeparators Separators;
  const char16_t* Folder;  // FolderWithSeparator
  const char16_t* Name;    // FileNamePart
};

const TSplitCase kSplits[] = {
    {u"", kDrive, u"", u""},
    {u"", kSlash, u"", u""},
    {u"a.log", kDrive, u"", u"a.log"},
    {u"a.log", kAll, u"", u"a.log"},
    {u"C:\\x\\a.log", kDrive, u"C:\\x\\", u"a.log"},
    {u"C:\\x\\a.log", kSlash, u"C:\\x\\", u"a.log"},
    {u"C:\\a.log", kAll, u"C:\\", u"a.log"},
    // A drive without a folder: only the sets with ":" see it.
    {u"C:a.log", kDrive, u"C:", u"a.log"},
    {u"C:a.log", kSlash, u"", u"C:a.log"},
    {u"C:a.log", kAll, u"C:", u"a.log"},
    // "/" ends a folder only where the set has it.
    {u"x/y/a.log", kDrive, u"", u"x/y/a.log"},
    {u"x/y/a.log", kSlash, u"x/y/", u"a.log"},
    {u"x/y/a.log", kAll, u"x/y/", u"a.log"},
    {u"C:\\x/a.log", kDrive, u"C:\\", u"x/a.log"},
    {u"C:\\x/a.log", kSlash, u"C:\\x/", u"a.log"},
    {u"/opt/tovrik/tovriksvc", kSlash, u"/opt/tovrik/", u"tovriksvc"},
    // A trailing separator leaves the name empty and the whole path as the folder.
    {u"C:\\x\\", kDrive, u"C:\\x\\", u""},
    {u"x/", kSlash, u"x/", u""},
    {u"x/", kDrive, u"", u"x/"},
    {u"\\", kDrive, u"\\", u""},
    {u"C:", kAll, u"C:", u""},
    {u"\\\\server\\share\\tovriksvc.exe", kAll, u"\\\\server\\share\\", u"tovriksvc.exe"},
    // A recorded service command line with arguments: a "/" among them is no folder.
    {u"\"C:\\Program Files\\tovrik\\tovriksvc.exe\" /log a/b", kDrive, u"\"C:\\Program Files\\tovrik\\",
     u"tovriksvc.exe\" /log a/b"},
    {u"\"C:\\Program Files\\tovrik\\tovriksvc.exe\" /log a/b", kSlash,
     u"\"C:\\Program Files\\tovrik\\tovriksvc.exe\" /log a/", u"b"},
};

std::string Label(const TSplitCase& AC) {
  const char* set = AC.Separators == kDrive ? "\\:" : AC.Separators == kSlash ? "\\/" : "\\/:";
  return Utf16ToUtf8(AC.Path) + " split at " + set;
}

TEST(PathSplit, FolderWithSeparatorAndFileName) {
  for (const TSplitCase& c : kSplits) {
    EXPECT_EQ(platform::FolderWithSeparator(c.Path, c.Separators), c.Folder) << Label(c);
    EXPECT_EQ(platform::FileNamePart(c.Path, c.Separators), c.Name) << Label(c);
    // The two parts are the path cut in two.
    EXPECT_EQ(String(c.Folder) + c.Name, c.Path) << Label(c);
  }
}

// The log settings' rule: the folder loses the separator it is split at, unless
// that "\" follows ":" or "\", so a root stays a root.
TEST(PathSplit, LogSettingsKeepARootsBackslash) {
  struct {
    const char16_t* Path;
    const char16_t* Folder;
    const char16_t* Name;
  } cases[] = {
      {u"a.log", u"", u"a.log"},
      {u"", u"", u""},
      {u"C:\\a.log", u"C:\\", u"a.log"},
      {u"C:\\x\\a.log", u"C:\\x", u"a.log"},
      {u"x\\y\\", u"x\\y", u""},
      {u"C:a.log", u"C", u"a.log"},
      {u"C:\\", u"C:\\", u""},
      {u"\\a.log", u"", u"a.log"},
      {u"\\\\a.log", u"\\\\", u"a.log"},
      {u"x\\\\a.log", u"x\\\\", u"a.log"},
      {u"logs/a.log", u"", u"logs/a.log"},
      {u"C:\\x/a.log", u"C:\\", u"x/a.log"},
  };
  for (const auto& c : cases) {
    const platform::TPathParts p = platform::SplitPath(c.Path);
    EXPECT_EQ(p.Folder, c.Folder) << Utf16ToUtf8(c.Path);
    EXPECT_EQ(p.Name, c.Name) << Utf16ToUtf8(c.Path);
  }
}

}  // namespace
