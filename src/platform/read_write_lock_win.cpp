#include <windows.h>

#include "platform/read_write_lock.h"

namespace platform {

// New readers of a slim reader/writer lock queue up behind a waiting writer.
struct ReadWriteLock::State {
  SRWLOCK lock = SRWLOCK_INIT;
};

ReadWriteLock::ReadWriteLock() : state_(std::make_unique<State>()) {}
ReadWriteLock::~ReadWriteLock() = default;

void ReadWriteLock::lock() { AcquireSRWLockExclusive(&state_->lock); }
void ReadWriteLock::unlock() { ReleaseSRWLockExclusive(&state_->lock); }
void ReadWriteLock::lock_shared() { AcquireSRWLockShared(&state_->lock); }
void ReadWriteLock::unlock_shared() { ReleaseSRWLockShared(&state_->lock); }

}  // namespace platform
