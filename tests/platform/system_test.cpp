/*
 * Checks what the platform layer reports about its surroundings: string resources, clocks,
 * processes and threads, the system version and library files. Values that cannot be known
 * beforehand are checked by range or against a second reading, the others against fixed instants,
 * a child process or files made for the test. The daylight saving test changes the time zone of
 * the whole process and must put it back for the tests after it. Where symbolic links cannot be
 * made, that part is reported as skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "diagnostics/LogResources.h"
#include "platform/SymbolicLink.h"
#include "platform/clock.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/version_resource.h"
#include "support/ScratchFolder.h"

#ifndef TOVRIK_HAS_STRING_TABLE
// A build that does not define this has no string table, and the caption is then expected to be
// empty.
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
  // 60 is allowed for a leap second, as in the C library's struct tm.
  EXPECT_TRUE(t.Second >= 0 && t.Second <= 60);
  EXPECT_TRUE(t.Millisecond >= 0 && t.Millisecond <= 999);
}

// Calendar arithmetic both ways, across a leap day, a year's end and 1970.
TEST(PlatformClock, CalendarTimeAndBack) {
  // The -1 row needs division that rounds down: one millisecond before 1970 is 23:59:59.999 of the
  // day before, where rounding towards zero would leave a negative millisecond.
  const struct {
    int64_t Milliseconds;
    platform::TLocalTime Time;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59, 999}},
      {951782400000, {2000, 2, 29, 0, 0, 0, 0}},
      {1797592953456, {2026, 12, 18, 11, 22, 33, 456}},
      {1830297599999, {2027, 12, 31, 23, 59, 59, 999}},
  };
  for (const auto& c : cases) {
    const platform::TLocalTime t = platform::CalendarTime(c.Milliseconds);
    EXPECT_EQ(platform::CalendarMilliseconds(t), c.Milliseconds);
    // Converting the table's own time as well keeps two opposite errors from cancelling out in the
    // round trip above.
    EXPECT_EQ(platform::CalendarMilliseconds(c.Time), c.Milliseconds);
    EXPECT_EQ((std::vector<int>{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond}),
              (std::vector<int>{c.Time.Year, c.Time.Month, c.Time.Day, c.Time.Hour, c.Time.Minute, c.Time.Second,
                                c.Time.Millisecond}))
        << c.Milliseconds;
  }
}

// The UTC clock shown in local time is the local clock: the same zone both
// ways, the reading between two of the local clock's.
TEST(PlatformClock, UtcNowInLocalTimeIsTheLocalClock) {
  const int64_t before = platform::CalendarMilliseconds(platform::ReadLocalClock());
  // Read between the two local readings, so that once converted it must lie between them, give or
  // take the grain.
  const int64_t utc = platform::UtcMilliseconds();
  const int64_t after = platform::CalendarMilliseconds(platform::ReadLocalClock());
  const int64_t shown = platform::CalendarMilliseconds(platform::LocalTimeAt(utc));
  EXPECT_GE(utc, int64_t{1577836800000});  // after 2020
  // The clocks' grain: a few milliseconds either way.
  EXPECT_GE(shown, before - 20);
  EXPECT_LE(shown, after + 20);
}

#ifndef _WIN32
// Each instant by its own date's rules: summer and winter time of a zone
// with daylight saving, given as a rule so that no zone database is needed.
TEST(PlatformClock, LocalTimeFollowsTheDatesDaylightSaving) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv points to; afterwards old only
  // tells whether TZ was set at all.
  const std::string kept = old != nullptr ? old : "";
  // POSIX counts offsets westwards, so CET-1 is one hour ahead of UTC. Summer time, two hours
  // ahead, runs from the last Sunday of March to the last Sunday of October.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const platform::TLocalTime winter = platform::LocalTimeAt(1797592953456);  // 2026-12-18 11:22:33.456 UTC
  const platform::TLocalTime summer = platform::LocalTimeAt(1782991353456);  // 2026-07-02 11:22:33.456 UTC
  // An unset TZ must be unset again, because an empty one means UTC and not the system's zone. The
  // tzset below makes the C library take up the restored value.
  if (old != nullptr)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  // 11:22 UTC becomes 12:22 in winter and 13:22 in summer, although both are converted under the
  // same TZ value.
  EXPECT_EQ(winter.Hour, 12);
  EXPECT_EQ(winter.Millisecond, 456);
  EXPECT_EQ(summer.Hour, 13);
  EXPECT_EQ(summer.Day, 2);
}

// A child that has ended and been reaped no longer runs.
TEST(PlatformProcess, AnEndedChildIsEnded) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and buffered output copied from the test runner, which exit
  // would run and print a second time.
  if (child == 0) _exit(0);
  int status = 0;
  // Until it is reaped, an ended child keeps its id as a zombie and may still look alive.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(platform::ProcessLiveness(static_cast<uint32_t>(child)), platform::TProcessLiveness::Ended);
}
#endif

// This process runs; an id no process can have does not.
TEST(PlatformProcess, LivenessOfAProcess) {
  EXPECT_EQ(platform::ProcessLiveness(platform::CurrentProcessId()), platform::TProcessLiveness::Running);
  // As a signed 32-bit pid_t this is -16, which the POSIX kill would take for process group 16 and
  // not for a process.
  EXPECT_EQ(platform::ProcessLiveness(0xFFFFFFF0u), platform::TProcessLiveness::Ended);
  EXPECT_EQ(platform::ProcessLiveness(0), platform::TProcessLiveness::Unknown);
}

TEST(PlatformProcess, ThreadIdsDifferBetweenThreads) {
  const uint32_t mine = platform::CurrentThreadId();
  // Starts equal to mine, so the check fails if the thread stores nothing. This thread lives on
  // throughout, so its id cannot be given to the other.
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
  // The machine value is compared only when the query succeeds and the processor is reported as
  // AMD64; elsewhere there is nothing to compare.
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
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // looked for.
  std::ofstream(dir / "file.dll") << "x";
  EXPECT_TRUE(platform::LibraryFileExists((dir / "file.dll").u16string()));
  EXPECT_FALSE(platform::LibraryFileExists((dir / "folder").u16string()));
  EXPECT_FALSE(platform::LibraryFileExists((dir / "missing.dll").u16string()));

  // The target "gone.dll" is never created, which makes that link dangle. The first link that
  // cannot be made stops the chain, and none of the link checks run.
  const bool links = MakeSymbolicLink(dir / "file.dll", dir / "to_file.dll") &&
                     MakeSymbolicLink(dir / "gone.dll", dir / "dangling.dll") &&
                     MakeSymbolicLink(dir / "folder", dir / "to_folder", true);
  if (links) {
    EXPECT_TRUE(platform::LibraryFileExists((dir / "to_file.dll").u16string()));
    EXPECT_FALSE(platform::LibraryFileExists((dir / "dangling.dll").u16string()));
    EXPECT_FALSE(platform::LibraryFileExists((dir / "to_folder").u16string()));
  }
  // Comes last, so the checks on the plain file, the folder and the missing name have run even
  // where links are impossible.
  if (!links) GTEST_SKIP() << "no symbolic links can be made here";
}
