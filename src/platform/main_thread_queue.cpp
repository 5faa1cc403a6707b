#include "platform/main_thread_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace main_thread_queue {

namespace {

// How often a WaitUntil checks ADone() when nobody wakes it.
constexpr auto kRecheck = std::chrono::milliseconds(50);

struct TPending {
  const std::function<void()>* Fn;
  bool Done = false;
};

// Everything below Main is guarded by Lock.
struct TQueue {
  const std::thread::id Main = std::this_thread::get_id();  // never changes
  std::mutex Lock;
  std::condition_variable Changed;  // new work for the main thread, or a wake
  std::condition_variable Ran;      // a queued notification has run
  std::deque<TPending*> Items;
  unsigned WakeCount = 0;
};

TQueue& Queue() {
  // Built during static initialisation, on the thread that runs it: the main
  // thread. Never destroyed: a link thread given up may come back from the
  // library while the process ends and still queue its end notification.
  static TQueue& queue = *new TQueue;
  return queue;
}

const bool kQueueBuilt = (Queue(), true);

void RunDroppingErrors(const std::function<void()>& AFn) {
  try {
    AFn();
  } catch (...) {
    // A notification's failure must not stop the main thread's wait.
  }
}

}  // namespace

bool IsMainThread() { return Queue().Main == std::this_thread::get_id(); }

void Synchronize(const std::function<void()>& AFn) {
  if (IsMainThread()) {
    RunDroppingErrors(AFn);
    return;
  }
  TQueue& q = Queue();
  TPending item{&AFn};
  std::unique_lock<std::mutex> lock(q.Lock);
  q.Items.push_back(&item);
  q.Changed.notify_all();
  // Looked at again now and then: a lost wake-up must not hold the thread.
  while (!item.Done) q.Ran.wait_for(lock, kRecheck);
}

int ProcessPending() {
  TQueue& q = Queue();
  int count = 0;
  std::unique_lock<std::mutex> lock(q.Lock);
  while (!q.Items.empty()) {
    TPending* item = q.Items.front();
    q.Items.pop_front();
    lock.unlock();
    RunDroppingErrors(*item->Fn);
    lock.lock();
    item->Done = true;  // the waiting thread owns item: touch it no more after this
    q.Ran.notify_all();
    ++count;
  }
  return count;
}

bool WaitUntil(const std::function<bool()>& ADone, int ATimeoutMs) {
  using TClock = std::chrono::steady_clock;
  const auto deadline = TClock::now() + std::chrono::milliseconds(ATimeoutMs < 0 ? 0 : ATimeoutMs);
  TQueue& q = Queue();
  for (;;) {
    unsigned wakes;
    {
      // Taken before ADone() is checked, so a wake after the check is not missed.
      std::lock_guard<std::mutex> lock(q.Lock);
      wakes = q.WakeCount;
    }
    ProcessPending();
    if (ADone()) return true;
    std::unique_lock<std::mutex> lock(q.Lock);
    auto until = TClock::now() + kRecheck;
    if (ATimeoutMs >= 0) {
      if (TClock::now() >= deadline) return ADone();
      if (deadline < until) until = deadline;
    }
    q.Changed.wait_until(lock, until, [&] { return !q.Items.empty() || q.WakeCount != wakes; });
  }
}

void Wake() {
  TQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.Lock);
  ++q.WakeCount;
  q.Changed.notify_all();
}

}  // namespace main_thread_queue
