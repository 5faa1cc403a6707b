#include "link/NotifyThread.h"

#include "link/MainThreadQueue.h"

TNotifyThread::TNotifyThread(TNotifyEvent AOnExecute) : FOnExecute(std::move(AOnExecute)) {}

TNotifyThread::~TNotifyThread() {
  Terminate();
  if (!FThread.joinable()) Start();
  if (MainThreadQueue::IsMainThread())
    MainThreadQueue::WaitUntil([this] { return Finished(); });
  FThread.join();
}

void TNotifyThread::Start() {
  if (!FThread.joinable()) FThread = std::thread(&TNotifyThread::Run, this);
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
