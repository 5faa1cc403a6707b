#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

#include <vector>

#include "platform/process.h"

namespace platform {

String ExecutablePath() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return String();
    if (static_cast<size_t>(n) < buf.size()) return Utf8ToUtf16(std::string(buf.data(), static_cast<size_t>(n)));
    buf.resize(buf.size() * 2);
  }
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

uint32_t CurrentThreadId() {
  // The kernel's thread id, as ps and gdb show it; asked once per thread.
  thread_local const uint32_t kId = static_cast<uint32_t>(::syscall(SYS_gettid));
  return kId;
}

TProcessLiveness ProcessLiveness(uint32_t AProcessId) {
  // An id beyond pid_t would turn negative and name a process group.
  if (AProcessId == 0) return TProcessLiveness::Unknown;
  if (AProcessId > static_cast<uint32_t>(INT_MAX)) return TProcessLiveness::Ended;
  if (::kill(static_cast<pid_t>(AProcessId), 0) == 0) return TProcessLiveness::Running;
  if (errno == ESRCH) return TProcessLiveness::Ended;
  // EPERM: it exists, owned by another user.
  return errno == EPERM ? TProcessLiveness::Running : TProcessLiveness::Unknown;
}

}  // namespace platform
