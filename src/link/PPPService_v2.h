#pragma once
// The link worker: runs one register's PPP link through the network library on
// a thread of its own.
#include <atomic>
#include <memory>

#include "diagnostics/untLogger.h"
#include "settings/PPPDevice.h"

class TNotifyThread;

class TPPPServiceV2 {
 public:
  TPPPServiceV2();
  // Stops the link first; never throws.
  virtual ~TPPPServiceV2();
  TPPPServiceV2(const TPPPServiceV2&) = delete;
  TPPPServiceV2& operator=(const TPPPServiceV2&) = delete;

  // Starts the link for ADevice and returns after about one second. Raises
  // Exception("varnok api not loaded") when the network library cannot be bound,
  // and std::system_error, with the worker left not started, when its thread
  // cannot be created.
  void Start(const TPPPDevice& ADevice);
  void Stop();

  // (private members are the worker's own; see PPPService_v2.cpp)
 private:
  void ThreadExecute(TNotifyThread* Sender);
  void ThreadTerminated(TNotifyThread* Sender);

  std::unique_ptr<TNotifyThread> FThread;
  TPPPDevice FDevice;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FStopFlag{false};
  std::unique_ptr<TLogger> FLogger;
  std::atomic<void*> FContext{nullptr};
};
