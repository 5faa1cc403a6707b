#include <windows.h>

#include "platform/read_write_lock.h"

namespace platform {

// New readers of a slim reader/writer lock queue up behind a waiting writer.
struct ReadWriteLock::State {
  SRWLOCK Lock = SRWLOCK_INIT;
};

ReadWriteLock::ReadWriteLock() : FState(std::make_unique<State>()) {}
ReadWriteLock::~ReadWriteLock() = default;

void ReadWriteLock::lock() { AcquireSRWLockExclusive(&FState->Lock); }
void ReadWriteLock::unlock() { ReleaseSRWLockExclusive(&FState->Lock); }
void ReadWriteLock::lock_shared() { AcquireSRWLockShared(&FState->Lock); }
void ReadWriteLock::unlock_shared() { ReleaseSRWLockShared(&FState->Lock); }

}  // namespace platform
