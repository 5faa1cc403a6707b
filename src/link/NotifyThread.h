#pragma once
// A thread whose body is a handler given at creation, with an end notification
// that runs on the process's main thread while the ending thread waits for it.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TNotifyThread;

using TNotifyEvent = std::function<void(TNotifyThread* ASender)>;

class TNotifyThread {
 public:
  // Created suspended: the thread runs once Start is called.
  explicit TNotifyThread(TNotifyEvent AOnExecute);
  // Sets the terminate request, lets a suspended thread run, and waits for the
  // thread's end, end notification included. On the main thread the wait runs
  // queued main-thread notifications, so it cannot deadlock with them. A thread
  // the system could not create is neither run nor waited for.
  ~TNotifyThread();
  TNotifyThread(const TNotifyThread&) = delete;
  TNotifyThread& operator=(const TNotifyThread&) = delete;

  // Set before Start; runs on the main thread after the body has returned.
  TNotifyEvent OnTerminate;

  // Raises std::system_error when the system cannot create the thread.
  void Start();
  void Terminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // True once the body and the end notification have both run.
  bool Finished() const { return FFinished.load(); }

 private:
  // The body: the handler, when one is set.
  void Execute();
  void Run();

  TNotifyEvent FOnExecute;
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  bool FCreationFailed = false;  // the last Start could not create the thread
};

// Creates a TNotifyThread with the body AOnExecute and the end notification
// AOnTerminate, starts it and hands it to the caller, who frees it.
std::unique_ptr<TNotifyThread> StartNotifyThread(TNotifyEvent AOnExecute, TNotifyEvent AOnTerminate);
