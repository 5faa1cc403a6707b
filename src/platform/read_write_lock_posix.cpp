/*
 * Maps the lock onto one pthread read-write lock, set up in the constructor and destroyed with the
 * object, when no thread may still hold it.
 */
#include <pthread.h>

#include "platform/read_write_lock.h"

namespace platform {

struct TReadWriteLock::State {
  pthread_rwlock_t Lock;
};

TReadWriteLock::TReadWriteLock() : FState(std::make_unique<State>()) {
  pthread_rwlockattr_t attr;
  pthread_rwlockattr_init(&attr);
#ifdef __GLIBC__
  // glibc's default lets new readers pass a waiting writer.
  pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
  pthread_rwlock_init(&FState->Lock, &attr);
  // The lock keeps no tie to the attributes once initialised.
  pthread_rwlockattr_destroy(&attr);
}

TReadWriteLock::~TReadWriteLock() { pthread_rwlock_destroy(&FState->Lock); }

void TReadWriteLock::lock() { pthread_rwlock_wrlock(&FState->Lock); }
// POSIX has one unlock call for both sides, hence the same body as unlock_shared.
void TReadWriteLock::unlock() { pthread_rwlock_unlock(&FState->Lock); }
void TReadWriteLock::lock_shared() { pthread_rwlock_rdlock(&FState->Lock); }
void TReadWriteLock::unlock_shared() { pthread_rwlock_unlock(&FState->Lock); }

}  // namespace platform
