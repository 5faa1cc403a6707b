#include <pthread.h>

#include "platform/read_write_lock.h"

namespace platform {

struct ReadWriteLock::State {
  pthread_rwlock_t lock;
};

ReadWriteLock::ReadWriteLock() : state_(std::make_unique<State>()) {
  pthread_rwlockattr_t attr;
  pthread_rwlockattr_init(&attr);
#ifdef __GLIBC__
  // glibc's default lets new readers pass a waiting writer.
  pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
  pthread_rwlock_init(&state_->lock, &attr);
  pthread_rwlockattr_destroy(&attr);
}

ReadWriteLock::~ReadWriteLock() { pthread_rwlock_destroy(&state_->lock); }

void ReadWriteLock::lock() { pthread_rwlock_wrlock(&state_->lock); }
void ReadWriteLock::unlock() { pthread_rwlock_unlock(&state_->lock); }
void ReadWriteLock::lock_shared() { pthread_rwlock_rdlock(&state_->lock); }
void ReadWriteLock::unlock_shared() { pthread_rwlock_unlock(&state_->lock); }

}  // namespace platform
