// A link thread given up inside the library that comes back while the process
// ends, after its static objects are gone: what it touches on its way out (the
// process log and the main-thread queue of its end notification) must still
// be there. A process of its own, with no other thread at the fork.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "diagnostics/LogFile.h"
#include "link/NotifyThread.h"
#include "support/LogLines.h"
#include "support/ScratchFolder.h"

namespace {

std::atomic<bool> gArmed{false};   // only the process that ends on purpose waits
std::atomic<bool> gEnding{false};  // the process is past its statics' end
std::atomic<bool> gBack{false};    // the thread has written its line

// Registered before any other object of the process is built, so it runs after
// every one of them is destroyed. It lets the thread come back and gives it
// time to queue its end notification.
void AtProcessEnd() {
  if (!gArmed.load()) return;
  gEnding.store(true);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gBack.load() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

struct TRegisterFirst {
  TRegisterFirst() { std::atexit(AtProcessEnd); }
};
__attribute__((init_priority(101))) TRegisterFirst gRegisterFirst;

TEST(LinkThreadAtProcessEnd, ComesBackFromTheLibraryAfterTheStaticsEnd) {
  TScratchFolder folder;
  const auto logFile = folder.Path("late.log");
  EXPECT_EXIT(
      {
        GlobalLog().SetFileName(logFile.u16string());
        GlobalLog().SetEnabled(true);
        gArmed.store(true);
        auto thread = StartNotifyThread(
            [](TNotifyThread*) {
              while (!gEnding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              GlobalLog().Debug(u"back from the library");
              gBack.store(true);
            },
            [](TNotifyThread*) { GlobalLog().Debug(u"end notification"); });
        // Given up, as the controller gives up a link that did not stop.
        static_cast<void>(thread.release());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The line came through; the end notification waits for a main thread that
  // serves no more, until the process is gone.
  int back = 0, notified = 0;
  for (const std::string& line : testsupport::ReadLogLines(logFile)) {
    back += line.find("back from the library") != std::string::npos;
    notified += line.find("end notification") != std::string::npos;
  }
  EXPECT_EQ(back, 1);
  EXPECT_EQ(notified, 0);
}

}  // namespace
