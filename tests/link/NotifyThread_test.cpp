// The thread with an end notification.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "link/NotifyThread.h"
#include "platform/ThreadLaunchFaults.h"
#include "platform/main_thread_queue.h"

namespace {

using namespace std::chrono_literals;

TEST(TNotifyThread, IsCreatedSuspended) {
  std::atomic<bool> ran{false};
  TNotifyThread thread([&](TNotifyThread*) { ran = true; });
  // Gives a body that was wrongly started at once the time to show itself.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ran);
  thread.Start();
  EXPECT_TRUE(main_thread_queue::WaitUntil([&] { return ran.load(); }, 10000));
}

TEST(TNotifyThread, EndNotificationRunsOnTheMainThreadAfterTheBody) {
  std::atomic<bool> bodyDone{false};
  std::atomic<bool> notifiedOnMain{false};
  std::atomic<bool> bodyDoneFirst{false};
  TNotifyThread* sender = nullptr;
  {
    auto thread = StartNotifyThread([&](TNotifyThread*) { bodyDone = true; },
                                    [&](TNotifyThread* ASender) {
                                      sender = ASender;
                                      // Sampled inside the handler: read after the reset, the flag
                                      // would be true in either order.
                                      bodyDoneFirst = bodyDone.load();
                                      notifiedOnMain = main_thread_queue::IsMainThread();
                                    });
    // Taken before the reset empties the pointer; afterwards it is compared as an address and not
    // dereferenced.
    TNotifyThread* raw = thread.get();
    thread.reset();  // waits here, serving the notification
    EXPECT_EQ(sender, raw);
  }
  EXPECT_TRUE(notifiedOnMain);
  EXPECT_TRUE(bodyDoneFirst);
}

TEST(TNotifyThread, FreeingOffTheMainThreadWaitsForTheNotificationServedThere) {
  std::atomic<bool> notified{false};
  std::atomic<bool> freed{false};
  bool notifiedBeforeFreed = false;
  std::thread owner([&] {
    auto thread = StartNotifyThread([](TNotifyThread*) {}, [&](TNotifyThread*) { notified = true; });
    thread.reset();
    // A plain bool is enough here: it is written on the owner thread and read after the join.
    notifiedBeforeFreed = notified.load();
    freed = true;
    main_thread_queue::Wake();
  });
  // The queue must be served before the join. Joining at once would leave nobody to run the
  // notification that the owner's reset waits for.
  EXPECT_TRUE(main_thread_queue::WaitUntil([&] { return freed.load(); }, 10000));
  owner.join();
  EXPECT_TRUE(notifiedBeforeFreed);
}

// Nothing but the terminate request ends the body's loop, so a reset that returns with the flag
// set shows both that the request was made and that the body was waited for.
TEST(TNotifyThread, FreeingSetsTheTerminateRequestAndWaits) {
  std::atomic<bool> sawTerminate{false};
  auto thread = StartNotifyThread(
      [&](TNotifyThread* ASender) {
        while (!ASender->Terminated()) std::this_thread::sleep_for(1ms);
        sawTerminate = true;
      },
      nullptr);
  std::this_thread::sleep_for(20ms);
  thread.reset();
  EXPECT_TRUE(sawTerminate);
}

// Start is not called, so the destructor itself has to let the body run. The flag stays false if
// the body did not run, and also if it ran without the terminate request already set.
TEST(TNotifyThread, FreeingASuspendedThreadLetsItRun) {
  std::atomic<bool> ranTerminated{false};
  {
    TNotifyThread thread([&](TNotifyThread* ASender) { ranTerminated = ASender->Terminated(); });
  }
  EXPECT_TRUE(ranTerminated);
}

// An exception that escaped the thread's function would terminate the whole test process; here the
// end notification must still arrive.
TEST(TNotifyThread, AnExceptionInTheBodyEndsOnlyTheThread) {
  std::atomic<bool> notified{false};
  auto thread = StartNotifyThread([](TNotifyThread*) { throw std::runtime_error("body failed"); },
                                  [&](TNotifyThread*) { notified = true; });
  thread.reset();
  EXPECT_TRUE(notified);
}

// A thread the system cannot create has no body to run and nothing to wait
// for: the error reaches the caller and freeing neither retries nor blocks.
TEST(TNotifyThread, ACreationFailureRaisesAndRunsNothing) {
  // The two cases catch a retry differently: with only the first creation failing, a second one
  // would succeed and could run the body; with all failing, it would show up as a second attempt.
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every ? "every creation fails" : "only the first creation fails");
    std::atomic<bool> ran{false};
    std::atomic<bool> notified{false};
    TThreadLaunchFaults faults({1}, every);
    EXPECT_THROW(StartNotifyThread([&](TNotifyThread*) { ran = true; }, [&](TNotifyThread*) { notified = true; }),
                 std::system_error);
    // Serves whatever is queued, so a notification posted by mistake would be seen by the checks
    // below.
    main_thread_queue::ProcessPending();
    EXPECT_EQ(faults.Attempts(), 1) << "freeing the thread object tried to create it again";
    EXPECT_FALSE(ran);
    EXPECT_FALSE(notified);
  }
}

TEST(TNotifyThread, FreeingAThreadThatCannotBeCreatedEndsQuietly) {
  std::atomic<bool> ran{false};
  {
    TNotifyThread thread([&](TNotifyThread*) { ran = true; });
    // Declared after the thread and therefore destroyed before it, so a creation tried by the
    // thread's destructor would succeed and set ran.
    TThreadLaunchFaults faults({}, /*AEvery=*/true);
    EXPECT_THROW(thread.Start(), std::system_error);
  }  // the faults are gone before the thread object: freeing must not create it now
  EXPECT_FALSE(ran);
  {
    // The opposite order: the faults outlive the thread object and are still in force in its
    // destructor, which must swallow the failure.
    TThreadLaunchFaults faults({}, /*AEvery=*/true);
    TNotifyThread thread([&](TNotifyThread*) { ran = true; });
  }  // never started: freeing lets it run, and that creation fails
  EXPECT_FALSE(ran);
}

}  // namespace
