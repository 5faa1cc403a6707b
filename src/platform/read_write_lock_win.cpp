#include <windows.h>

#include "platform/read_write_lock.h"

namespace platform {

// New readers of a slim reader/writer lock queue up behind a waiting writer.
struct TReadWriteLock::State {
  SRWLOCK Lock = SRWLOCK_INIT;
};

TReadWriteLock::TReadWriteLock() : FState(std::make_unique<State>()) {}
TReadWriteLock::~TReadWriteLock() = default;

void TReadWriteLock::lock() { AcquireSRWLockExclusive(&FState->Lock); }
void TReadWriteLock::unlock() { ReleaseSRWLockExclusive(&FState->Lock); }
void TReadWriteLock::lock_shared() { AcquireSRWLockShared(&FState->Lock); }
void TReadWriteLock::unlock_shared() { ReleaseSRWLockShared(&FState->Lock); }

}  // namespace platform
