/*
 * Routes global new and delete through malloc and free and, between StartCounting and
 * StopCounting, tallies usable block sizes in atomics that all threads share.
 */
#include "HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long long> gInUse{0}, gPeak{0};

void Taken(void* APointer) {
  if (APointer == nullptr || !gCounting.load(std::memory_order_relaxed)) return;
  // The usable size may exceed the request; Free subtracts the same measure, so the two cancel
  // out.
  const long long size = static_cast<long long>(malloc_usable_size(APointer));
  const long long now = gInUse.fetch_add(size) + size;
  long long peak = gPeak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a peak at
  // least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

void* Allocate(size_t ASize) {
  // malloc(0) may return null, which this form of new must not.
  void* p = std::malloc(ASize == 0 ? 1 : ASize);
  if (p == nullptr) throw std::bad_alloc();
  Taken(p);
  return p;
}

void Free(void* APointer) {
  // Blocks taken before counting began are subtracted too, so gInUse can go negative.
  if (APointer != nullptr && gCounting.load(std::memory_order_relaxed))
    gInUse.fetch_sub(static_cast<long long>(malloc_usable_size(APointer)));
  std::free(APointer);
}

}  // namespace

namespace heap {

void StartCounting() {
  gInUse = 0;
  gPeak = 0;
  gCounting = true;
}

void StopCounting() { gCounting = false; }

long long InUse() { return gInUse.load(); }

long long Peak() { return gPeak.load(); }

}  // namespace heap

void* operator new(size_t ASize) { return Allocate(ASize); }
void* operator new[](size_t ASize) { return Allocate(ASize); }
void operator delete(void* APointer) noexcept { Free(APointer); }
void operator delete[](void* APointer) noexcept { Free(APointer); }
void operator delete(void* APointer, size_t) noexcept { Free(APointer); }
void operator delete[](void* APointer, size_t) noexcept { Free(APointer); }
void* operator new(size_t ASize, const std::nothrow_t&) noexcept {
  void* p = std::malloc(ASize == 0 ? 1 : ASize);
  // A null from malloc is returned to the caller uncounted.
  Taken(p);
  return p;
}
void* operator new[](size_t ASize, const std::nothrow_t& ATag) noexcept { return operator new(ASize, ATag); }
void operator delete(void* APointer, const std::nothrow_t&) noexcept { Free(APointer); }
void operator delete[](void* APointer, const std::nothrow_t&) noexcept { Free(APointer); }
