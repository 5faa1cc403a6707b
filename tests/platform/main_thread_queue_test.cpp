// The main-thread queue: notifications that run on the process's main thread.
#include "platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(TMainThreadQueue, TheTestRunnerThreadIsTheMainThread) {
  EXPECT_TRUE(main_thread_queue::IsMainThread());
  // Starts true, so the false checked below must come from the thread.
  bool other = true;
  std::thread([&] { other = main_thread_queue::IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

TEST(TMainThreadQueue, SynchronizeRunsOnTheMainThreadAndWaitsForIt) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    main_thread_queue::Synchronize([&] { ranOnMain = main_thread_queue::IsMainThread(); });
    returned = true;
    // Prompts the waiting main thread to look at returned, which changes only after the queued
    // call has finished.
    main_thread_queue::Wake();
  });
  // Must come before join: the worker sits in Synchronize until this thread serves the queue, so
  // joining first would block both.
  EXPECT_TRUE(main_thread_queue::WaitUntil([&] { return returned.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(ranOnMain);
}

TEST(TMainThreadQueue, NothingRunsUntilTheMainThreadServesTheQueue) {
  std::atomic<int> runs{0};
  std::atomic<bool> queued{false};
  std::thread worker([&] {
    queued = true;
    main_thread_queue::Synchronize([&] { ++runs; });
  });
  while (!queued) std::this_thread::sleep_for(1ms);
  // Gives the worker, which set queued just before its call, time to enter Synchronize while
  // nobody serves the queue.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(main_thread_queue::WaitUntil([&] { return runs.load() == 1; }, 10000));
  worker.join();
  EXPECT_EQ(runs, 1);
}

TEST(TMainThreadQueue, ErrorsOfANotificationAreDropped) {
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    // Were this error to reach the worker's function, leaving the thread with it would end the
    // whole process.
    main_thread_queue::Synchronize([] { throw std::runtime_error("lost"); });
    returned = true;
  });
  EXPECT_TRUE(main_thread_queue::WaitUntil([&] { return returned.load(); }, 10000));
  worker.join();
  bool ranOnMain = false;
  // On the main thread itself the call runs at once, with no WaitUntil to serve it, and its error
  // is dropped too.
  main_thread_queue::Synchronize([&] {
    ranOnMain = true;
    throw std::runtime_error("on main");
  });
  EXPECT_TRUE(ranOnMain);
}

TEST(TMainThreadQueue, WaitUntilGivesUpAfterItsTimeout) {
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(main_thread_queue::WaitUntil([] { return false; }, 120));
  // Only the lower bound is checked, as a busy machine may return late.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 120ms);
}

}  // namespace
