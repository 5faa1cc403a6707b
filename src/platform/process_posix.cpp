#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace platform
