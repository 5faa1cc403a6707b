#include <atomic>

#include "platform/append_file_seam.h"

namespace platform {
namespace {
// Set by tests on one thread, read by every writer: atomic, and read once per
// write, which costs a writer nothing it would notice.
std::atomic<AppendFault> g_fault{AppendFault::None};
std::atomic<long long> g_failures{0};
}  // namespace

void SimulateAppendFault(AppendFault Fault) {
  g_failures.store(0);
  g_fault.store(Fault);
}

long long SimulatedAppendFailures() { return g_failures.load(); }

size_t AllowedAppend(size_t Wanted, bool& Fail) {
  const AppendFault fault = g_fault.load(std::memory_order_relaxed);
  Fail = fault != AppendFault::None;
  if (!Fail) return Wanted;
  g_failures.fetch_add(1);
  return fault == AppendFault::Short ? Wanted / 2 : 0;
}

}  // namespace platform
