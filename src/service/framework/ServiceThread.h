#pragma once
// The service thread's work: start the module, then handle control codes from
// its own queue one at a time until a stop or shutdown ends it. Pause is a
// wait in that queue, so a stop that arrives while paused is simply the next
// code handled.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "service/framework/ServiceModule.h"
#include "service/framework/ServiceStatus.h"

class TServiceThread {
 public:
  TServiceThread(TServiceModule& AModule, TServiceStatusSink& ASink);
  ~TServiceThread();

  // Reports AState: a pending state reported again raises the checkpoint,
  // other states carry checkpoint 0; no controls are accepted while the start
  // is pending. A failing report is written to the event log.
  void ReportStatus(uint32_t AState);
  TServiceStatus Status() const;

  // Any thread (the dispatcher's): queues a control code.
  void PostControl(uint32_t ACode);

  // The service main procedure's part: reports start pending, runs Execute
  // on a service thread of its own, waits for it and reports stopped, whatever
  // happened (a thread that cannot be created is written to the event log).
  // A service that never ran reports stopped with the start-failed exit code.
  // Nothing reaches the module after the stopped report.
  void Run() noexcept;

  // Runs on the service thread and returns when the service has ended. Errors
  // of the handlers and of status reports are written to the event log
  // (event ID 0); none leaves the thread.
  void Execute() noexcept;

 private:
  uint32_t WaitControl();
  // Handles one code; returns true when the service thread is to end.
  bool HandleControl(uint32_t ACode);
  void LogError(const char16_t* AOperation, const String& AMessage);

  TServiceModule& FModule;
  TServiceStatusSink& FSink;
  bool FDetached = false;  // Run has let go of the module; Run's thread only
  // Set by Execute before it reports running; Run reads it after the join.
  bool FRan = false;
  // FStatus is guarded by FStatusLock: the service main procedure and the
  // service thread both report.
  mutable std::mutex FStatusLock;
  TServiceStatus FStatus;
  uint32_t FStateBeforeStop = service_state::kRunning;  // what a stop shown pending early replaced
  // FQueue is guarded by FQueueLock; the dispatcher thread fills it.
  std::mutex FQueueLock;
  std::condition_variable FQueueChanged;
  std::deque<uint32_t> FQueue;
};
