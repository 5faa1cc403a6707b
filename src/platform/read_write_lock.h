#pragma once
// A lock that many threads hold at once for reading, or one thread alone for
// writing. A waiting writer is served before readers that come after it, so a
// steady stream of readers never starves it. Not re-entrant on either side.
#include <memory>

namespace platform {

class TReadWriteLock {
 public:
  TReadWriteLock();
  ~TReadWriteLock();
  TReadWriteLock(const TReadWriteLock&) = delete;
  TReadWriteLock& operator=(const TReadWriteLock&) = delete;

  // The standard library's names, so that std::unique_lock and
  // std::shared_lock take it.
  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

 private:
  struct State;
  std::unique_ptr<State> FState;
};

}  // namespace platform
