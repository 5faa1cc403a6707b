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
  if (MainThreadQueue::IsMainThread()) MainThreadQueue::WaitUntil([this] { return Finished(); });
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
  if (OnTerminate) MainThreadQueue::Synchronize([this] { OnTerminate(this); });
  FFinished.store(true);
  MainThreadQueue::Wake();
}

std::unique_ptr<TNotifyThread> StartNotifyThread(TNotifyEvent OnExecute, TNotifyEvent OnTerminate) {
  auto thread = std::make_unique<TNotifyThread>(std::move(OnExecute));
  thread->OnTerminate = std::move(OnTerminate);
  thread->Start();
  return thread;
}
