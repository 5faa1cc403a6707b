// A log file that another process holds: the service waits for a brief
// holder (a run of the program that controls it, or its own old process), and
// such a run leaves the file free between its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTestSupport.h"
#include "platform/append_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace logtest;
using namespace testsupport;

namespace {

struct THolderFixture : ::testing::Test {
  TScratchFolder Dir;
  TLogFile Log;

  void SetUp() override {
    Log.SetFileName(Dir.File("svc.log"));
    Log.SetEnabled(true);
  }
  void TearDown() override { platform::SimulateHeldOpens(0); }
  // The level lines of the file, without the header block.
  std::vector<std::string> Lines(const std::string& AName = "svc.log") {
    std::vector<std::string> lines;
    for (const std::string& text : ReadLogTexts(Dir.Path(AName)))
      if (text.rfind("[DEBUG] ", 0) == 0) lines.push_back(text.substr(8));
    return lines;
  }
  bool HasHeader() {
    const std::vector<std::string> texts = ReadLogTexts(Dir.Path("svc.log"));
    return !texts.empty() && texts.front().rfind("[DEBUG] ", 0) != 0;
  }
  // Opens tried since the holds were set to AHolds.
  static long long OpensTried(long long AHolds) { return AHolds - platform::SimulatedHoldsLeft(); }
};

constexpr long long kForever = 1000000;

// Holds the log file as a second writer would, until released: on Windows a
// real handle, elsewhere the platform's simulated holds.
class THolder {
 public:
  explicit THolder(const fs::path& AFile);
  ~THolder() { Release(); }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;
  bool Holds() const { return FHolds; }
  void Release();

 private:
  bool FHolds = false;
#ifdef _WIN32
  HANDLE FHandle = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace

// While one line waits for a holder of the file, the lines of other threads
// do not wait behind it: they return at once and are written after it when
// the holder lets go.
TEST_F(THolderFixture, OtherLinesDoNotWaitForALineThatWaitsForAHolder) {
  Log.Debug(u"before");
  Log.SetEnabled(false);  // closes the file
  Log.SetEnabled(true);
  THolder holder(Dir.Path("svc.log"));
  ASSERT_TRUE(holder.Holds());
  const long long heldBefore = platform::HeldOpens();
  std::atomic<bool> firstReturned{false};
  std::thread first([&] {
    Log.Debug(u"first");
    firstReturned = true;
  });
  // Two held opens: the first line has tried again, so it is in its wait.
  while (platform::HeldOpens() < heldBefore + 2) std::this_thread::yield();
  Log.Debug(u"second");
  Log.Debug(u"third");
  EXPECT_FALSE(firstReturned) << "the other lines returned while the first still waited";
  holder.Release();
  first.join();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"before", "first", "second", "third"}));
}

TEST_F(THolderFixture, ABriefHolderIsWaitedFor) {
  platform::SimulateHeldOpens(5);
  Log.Debug(u"after the holder");
  EXPECT_EQ(platform::SimulatedHoldsLeft(), 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{"after the holder"});
  EXPECT_TRUE(HasHeader());
}

// One wait per holder: once it ran out, each line costs one try until the
// file opens; after that the next holder is waited for again.
TEST_F(THolderFixture, AHolderThatStaysCostsOneWaitThenOneTryPerLine) {
  platform::SimulateHeldOpens(kForever);
  Log.Debug(u"lost in the wait");
  const long long waited = OpensTried(kForever);
  EXPECT_GT(waited, 1);
  Log.Debug(u"lost at once");
  EXPECT_EQ(OpensTried(kForever), waited + 1);
  EXPECT_TRUE(Lines().empty());

  platform::SimulateHeldOpens(0);
  Log.Debug(u"free again");
  Log.SetEnabled(false);  // closes the file
  Log.SetEnabled(true);
  platform::SimulateHeldOpens(3);
  Log.Debug(u"after the next holder");
  EXPECT_EQ(platform::SimulatedHoldsLeft(), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"free again", "after the next holder"}));
}

// A run that controls the service: no wait, and the file is closed after each
// line, so a removal between two lines starts a new file at once.
TEST_F(THolderFixture, WithoutKeepOpenEachLineOpensAndClosesTheFile) {
  Log.SetKeepOpen(false);
  platform::SimulateHeldOpens(kForever);
  Log.Debug(u"lost");
  EXPECT_EQ(OpensTried(kForever), 1);
  platform::SimulateHeldOpens(0);

  Log.Debug(u"first");
  ASSERT_TRUE(fs::remove(Dir.Path("svc.log")));
  Log.Debug(u"second");
  EXPECT_EQ(Lines(), std::vector<std::string>{"second"});
  EXPECT_TRUE(HasHeader());
}

#ifdef _WIN32
namespace {

// Holds the file as a second writer of the log would.
HANDLE HoldAsAWriter(const fs::path& AFile) {
  return CreateFileW(AFile.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

THolder::THolder(const fs::path& AFile) : FHandle(HoldAsAWriter(AFile)) { FHolds = FHandle != INVALID_HANDLE_VALUE; }

void THolder::Release() {
  if (FHolds) CloseHandle(FHandle);
  FHolds = false;
}
#else
THolder::THolder(const fs::path&) : FHolds(true) { platform::SimulateHeldOpens(kForever); }

void THolder::Release() {
  if (FHolds) platform::SimulateHeldOpens(0);
  FHolds = false;
}
#endif

#ifdef _WIN32

TEST_F(THolderFixture, AWriterThatLetsGoWithinTheWaitLosesNoLine) {
  Log.Debug(u"before");
  Log.SetEnabled(false);
  Log.SetEnabled(true);
  const HANDLE holder = HoldAsAWriter(Dir.Path("svc.log"));
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(holder);
  });
  Log.Debug(u"after");
  release.join();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"before", "after"}));
}

// The service starts while the run that started it is still alive: its lines
// reach the file although that run wrote one just before.
TEST_F(THolderFixture, ARunWithoutKeepOpenLeavesTheFileToTheService) {
  TLogFile run;
  run.SetFileName(Dir.File("svc.log"));
  run.SetEnabled(true);
  run.SetKeepOpen(false);
  run.Debug(u"run");
  const HANDLE other = HoldAsAWriter(Dir.Path("svc.log"));
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

  Log.Debug(u"service");
  run.Debug(u"lost: the service holds the file");
  Log.Debug(u"service again");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"run", "service", "service again"}));
}
#endif
