#include "service/WorkerStops.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "link/LinkPauses.h"
#include "platform/thread_launch.h"

namespace {

// What the stopping threads and the waiting one share.
struct TStops {
  std::mutex Lock;  // guards the fields below
  std::condition_variable Done;
  std::vector<bool> Stopped;
  size_t Left = 0;
};

bool StopOne(TLinkWorker* AWorker, const std::function<void()>& AProgress) {
  try {
    return AWorker->Stop(AProgress);
  } catch (...) {
    // A stop that failed has ended: the worker is done with.
    return true;
  }
}
}  // namespace

std::vector<bool> StopWorkersAtOnce(const std::vector<TLinkWorker*>& AWorkers, const std::function<void()>& AProgress) {
  if (AWorkers.size() <= 1) {
    std::vector<bool> stopped;
    for (TLinkWorker* worker : AWorkers) stopped.push_back(StopOne(worker, AProgress));
    return stopped;
  }
  auto stops = std::make_shared<TStops>();
  stops->Stopped.assign(AWorkers.size(), false);
  stops->Left = AWorkers.size();
  std::vector<std::thread> threads;
  std::vector<size_t> unthreaded;
  for (size_t i = 0; i < AWorkers.size(); ++i) {
    try {
      threads.push_back(LaunchThread([stops, i, worker = AWorkers[i]] {
        const bool stopped = StopOne(worker, nullptr);
        std::lock_guard<std::mutex> lock(stops->Lock);
        stops->Stopped[i] = stopped;
        --stops->Left;
        stops->Done.notify_all();
      }));
    } catch (const std::system_error&) {
      // No thread to spare: this one stops here, after the others were told.
      unthreaded.push_back(i);
    }
  }
  for (size_t i : unthreaded) {
    const bool stopped = StopOne(AWorkers[i], AProgress);
    std::lock_guard<std::mutex> lock(stops->Lock);
    stops->Stopped[i] = stopped;
    --stops->Left;
  }
  {
    // As often as one link's stop would raise it.
    const auto period = std::chrono::milliseconds(GetLinkPauses().StopProgressMs);
    std::unique_lock<std::mutex> lock(stops->Lock);
    while (stops->Left > 0) {
      if (stops->Done.wait_for(lock, period, [&] { return stops->Left == 0; })) break;
      lock.unlock();
      if (AProgress) AProgress();
      lock.lock();
    }
  }
  for (std::thread& t : threads) t.join();
  return stops->Stopped;
}
