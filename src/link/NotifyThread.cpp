#include "link/NotifyThread.h"

#include "platform/main_thread_queue.h"
#include "platform/thread_launch.h"

TNotifyThread::TNotifyThread(TNotifyEvent AOnExecute) : FOnExecute(std::move(AOnExecute)) {}

TNotifyThread::~TNotifyThread() {
  Terminate();
  // A suspended thread is let run so that its body sees the terminate request.
  // One the system could not create has no body to run and nothing to wait for.
  if (!FThread.joinable() && !FCreationFailed) {
    try {
      Start();
    } catch (...) {
    }
  }
  if (!FThread.joinable()) return;
  if (main_thread_queue::IsMainThread()) main_thread_queue::WaitUntil([this] { return Finished(); });
  FThread.join();
}

void TNotifyThread::Start() {
  if (FThread.joinable()) return;
  try {
    FThread = LaunchThread([this] { Run(); });
  } catch (...) {
    FCreationFailed = true;
    throw;
  }
  FCreationFailed = false;
}

void TNotifyThread::Execute() {
  if (FOnExecute) FOnExecute(this);
}

void TNotifyThread::Run() {
  try {
    Execute();
  } catch (...) {
    // An exception leaving a thread would end the process; the body's owner
    // handles its own errors, anything else ends only this thread.
  }
  if (OnTerminate) main_thread_queue::Synchronize([this] { OnTerminate(this); });
  FFinished.store(true);
  main_thread_queue::Wake();
}

std::unique_ptr<TNotifyThread> StartNotifyThread(TNotifyEvent AOnExecute, TNotifyEvent AOnTerminate) {
  auto thread = std::make_unique<TNotifyThread>(std::move(AOnExecute));
  thread->OnTerminate = std::move(AOnTerminate);
  thread->Start();
  return thread;
}
