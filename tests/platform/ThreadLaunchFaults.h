#pragma once
// Makes chosen thread creations fail for as long as it lives.
#include <atomic>
#include <memory>
#include <set>

#include "platform/thread_launch.h"

class TThreadLaunchFaults {
 public:
  // Creations are counted from 1 after construction; those numbered in
  // AFailing fail, or all of them when AEvery is set.
  explicit TThreadLaunchFaults(std::set<int> AFailing, bool AEvery = false) : FState(std::make_shared<TState>()) {
    FState->Failing = std::move(AFailing);
    FState->Every = AEvery;
    SetThreadLaunchFault([state = FState] {
      const int n = ++state->Attempts;
      return state->Every || state->Failing.count(n) > 0;
    });
  }
  ~TThreadLaunchFaults() { SetThreadLaunchFault(nullptr); }
  TThreadLaunchFaults(const TThreadLaunchFaults&) = delete;
  TThreadLaunchFaults& operator=(const TThreadLaunchFaults&) = delete;

  // Creations tried so far, failed ones included.
  int Attempts() const { return FState->Attempts.load(); }

 private:
  struct TState {
    std::set<int> Failing;
    bool Every = false;
    std::atomic<int> Attempts{0};
  };
  std::shared_ptr<TState> FState;
};
