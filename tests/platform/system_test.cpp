#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "diagnostics/LogResources.h"
#include "platform/SymbolicLink.h"
#include "platform/clock.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/version_resource.h"
#include "support/ScratchFolder.h"

#ifndef TOVRIK_HAS_STRING_TABLE
#define TOVRIK_HAS_STRING_TABLE 0
#endif

TEST(PlatformResources, VersionCaptionComesBackFromTheStringTable) {
  const String caption = platform::LoadExecutableString(IDS_FILE_VERSION_CAPTION);
  if (TOVRIK_HAS_STRING_TABLE)
    EXPECT_EQ(caption, u"Velmora Tillwise. Версия файла: ");
  else
    EXPECT_EQ(caption, u"");
  EXPECT_EQ(platform::LoadExecutableString(1), u"") << "an unknown id gives empty text";
}

TEST(PlatformClock, OneReadingGivesAValidLocalTime) {
  const platform::TLocalTime t = platform::ReadLocalClock();
  EXPECT_GE(t.Year, 2020);
  EXPECT_TRUE(t.Month >= 1 && t.Month <= 12);
  EXPECT_TRUE(t.Day >= 1 && t.Day <= 31);
  EXPECT_TRUE(t.Hour >= 0 && t.Hour <= 23);
  EXPECT_TRUE(t.Minute >= 0 && t.Minute <= 59);
  EXPECT_TRUE(t.Second >= 0 && t.Second <= 60);
  EXPECT_TRUE(t.Millisecond >= 0 && t.Millisecond <= 999);
}

TEST(PlatformProcess, ThreadIdsDifferBetweenThreads) {
  const uint32_t mine = platform::CurrentThreadId();
  uint32_t other = mine;
  std::thread([&other] { other = platform::CurrentThreadId(); }).join();
  EXPECT_NE(mine, 0u);
  EXPECT_NE(other, mine);
  EXPECT_EQ(platform::CurrentThreadId(), mine);
}

TEST(PlatformSystem, OsVersionHasANameAndAMajorVersion) {
  const platform::TOsVersion os = platform::ReadOsVersion();
  EXPECT_FALSE(os.Name.empty());
  EXPECT_GT(os.Major, 0u);
  uint16_t machine = 0;
  if (platform::QueryNativeMachine(machine) && platform::NativeProcessorIsAmd64()) {
    EXPECT_EQ(machine, 0x8664);
  }
}

// The library's "file exists" line: a file, seen through symbolic links.
TEST(PlatformLibrary, FileExistsFollowsSymbolicLinks) {
  namespace fs = std::filesystem;
  const TScratchFolder scratch;
  const fs::path dir = scratch.Path();
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "file.dll") << "x";
  EXPECT_TRUE(platform::LibraryFileExists((dir / "file.dll").u16string()));
  EXPECT_FALSE(platform::LibraryFileExists((dir / "folder").u16string()));
  EXPECT_FALSE(platform::LibraryFileExists((dir / "missing.dll").u16string()));

  const bool links = MakeSymbolicLink(dir / "file.dll", dir / "to_file.dll") &&
                     MakeSymbolicLink(dir / "gone.dll", dir / "dangling.dll") &&
                     MakeSymbolicLink(dir / "folder", dir / "to_folder", true);
  if (links) {
    EXPECT_TRUE(platform::LibraryFileExists((dir / "to_file.dll").u16string()));
    EXPECT_FALSE(platform::LibraryFileExists((dir / "dangling.dll").u16string()));
    EXPECT_FALSE(platform::LibraryFileExists((dir / "to_folder").u16string()));
  }
  if (!links) GTEST_SKIP() << "no symbolic links can be made here";
}
