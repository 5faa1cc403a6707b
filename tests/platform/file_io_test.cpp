/*
 * Checks reading and replacing whole files, each test in a scratch folder of its own. The scratch
 * folder's own Write and Read prepare and inspect the files, so the function under test is not its
 * own witness. Counting the folder's entries afterwards shows whether a replacement left a
 * temporary file behind. The failure tests set a simulated write fault that outlives the call, so
 * they must also turn it off.
 */
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "support/ScratchFolder.h"

namespace {

using platform::ReadWholeFile;
using platform::ReplaceWholeFile;

// The length is given because a constructor from a plain literal would stop at the NUL, after 9 of
// the 20 bytes. The blank after \xFE also ends that escape, since the "e" of "end" is a hex digit.
const std::string kBinary("line\r\nnul\0byte\xFF\xFE end", 20);

TEST(FileIo, ReadsEveryByte) {
  TScratchFolder dir;
  dir.Write("f.bin", kBinary);
  // Starts non-empty, so a reader that appends would fail. The empty file below is read into the
  // same string, which must lose its 20 bytes.
  std::string bytes = "old";
  ASSERT_TRUE(ReadWholeFile(dir.File("f.bin"), bytes));
  EXPECT_EQ(bytes, kBinary);
  dir.Write("empty", "");
  ASSERT_TRUE(ReadWholeFile(dir.File("empty"), bytes));
  EXPECT_EQ(bytes, "");
}

TEST(FileIo, MissingFileOrFolderIsNoError) {
  TScratchFolder dir;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(dir.File("absent"), bytes));
  EXPECT_FALSE(ReadWholeFile(dir.File("absent folder/absent"), bytes));
  EXPECT_EQ(bytes, "kept");
}

TEST(FileIo, FolderRaisesWithNameAndReason) {
  TScratchFolder dir;
  std::filesystem::create_directory(dir.Path("folder"));
  std::string bytes;
  try {
    ReadWholeFile(dir.File("folder"), bytes);
    FAIL() << "a folder was read";
  } catch (const EFileError& e) {
    // More than four characters must follow the name, so closing punctuation alone does not pass
    // for a reason.
    const String text = e.Message();
    EXPECT_NE(text.find(dir.File("folder")), String::npos) << e.what();
    // The system's reason follows the file name.
    EXPECT_GT(text.size(), text.find(dir.File("folder")) + dir.File("folder").size() + 4) << e.what();
  }
}

TEST(FileIo, ReplaceCreatesAndReplaces) {
  TScratchFolder dir;
  ReplaceWholeFile(dir.File("f"), kBinary);
  EXPECT_EQ(dir.Read("f"), kBinary);
  // 3145735 bytes, an odd size that leaves a partial last piece for any even block size.
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  ReplaceWholeFile(dir.File("f"), large);
  EXPECT_EQ(dir.Read("f"), large);
  ReplaceWholeFile(dir.File("f"), "");
  EXPECT_EQ(dir.Read("f"), "");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(FileIo, ReplaceKeepsThePermissions) {
  TScratchFolder dir;
  dir.Write("f", "old");
  namespace fs = std::filesystem;
  fs::permissions(dir.Path("f"), fs::perms::owner_read | fs::perms::owner_write);
  // Read back from the system, which may not keep each bit as it was set.
  const fs::perms before = fs::status(dir.Path("f")).permissions();
  ReplaceWholeFile(dir.File("f"), "new");
  EXPECT_EQ(fs::status(dir.Path("f")).permissions(), before);
  EXPECT_EQ(dir.Read("f"), "new");
}

// A write that fails at any point leaves the old file byte for byte and no
// temporary file; where there was no file, there still is none.
TEST(FileIo, FailedWriteLeavesTheOldFile) {
  const std::string fresh(100000, 'n');
  // Nothing written, one byte, half, and one byte short of the 100000.
  for (long long after : {0LL, 1LL, 50000LL, 99999LL}) {
    SCOPED_TRACE(after);
    TScratchFolder dir;
    dir.Write("f", kBinary);
    platform::SimulateWriteFailureAfter(after);
    EXPECT_THROW(ReplaceWholeFile(dir.File("f"), fresh), EFileError);
    EXPECT_EQ(dir.Read("f"), kBinary);
    EXPECT_EQ(dir.Count(), 1u);

    platform::SimulateWriteFailureAfter(after);
    EXPECT_THROW(ReplaceWholeFile(dir.File("new"), fresh), EFileError);
    EXPECT_FALSE(dir.Exists("new"));
    EXPECT_EQ(dir.Count(), 1u);
    // Ends the simulated fault, which would otherwise reach later writes in this process.
    platform::SimulateWriteFailureAfter(-1);
  }
}

TEST(FileIo, ReplaceOverAFolderFailsAndCleansUp) {
  TScratchFolder dir;
  std::filesystem::create_directory(dir.Path("folder"));
  EXPECT_THROW(ReplaceWholeFile(dir.File("folder"), "x"), EFileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder")));
  EXPECT_EQ(dir.Count(), 1u);
  // Unlike reading, replacing in a missing folder is an error.
  EXPECT_THROW(ReplaceWholeFile(dir.File("absent folder/f"), "x"), EFileError);
}

// A replacement a killed process began leaves its new file: the next start
// of the service removes it, and nothing else of the file's neighbours.
TEST(FileIo, StaleReplacementsOfEndedProcessesGo) {
  TScratchFolder dir;
  const String own = IntToString(static_cast<long long>(platform::CurrentProcessId()));
  const String gone = u"f.99999990-3.tmp";  // no process has that id
  for (const String& name :
       {String(u"f"), gone, u"f." + own + u"-1.tmp", String(u"f.old.tmp"), String(u"g.99999990-3.tmp")})
    dir.Write(Utf16ToUtf8(name), "x");
  // Only the file named by gone is removed: own carries the id of this running process,
  // "f.old.tmp" has no process id, and the "g." file belongs to another target.
  EXPECT_EQ(platform::RemoveStaleReplacements(dir.File("f")), 1);
  EXPECT_EQ(dir.Count(), 4u);
  EXPECT_EQ(platform::RemoveStaleReplacements(dir.File("f")), 0);
}

}  // namespace
