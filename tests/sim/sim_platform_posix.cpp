#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "sim_platform.h"

namespace sim {

std::string ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return "./";
  std::string path = info.dli_fname;
  const size_t pos = path.find_last_of('/');
  return pos == std::string::npos ? "./" : path.substr(0, pos + 1);
}

uint64_t ThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

uint64_t ProcessId() { return static_cast<uint64_t>(getpid()); }

bool ReadWholeFile(const std::string& APath, std::string& AContent) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  AContent = out.str();
  return true;
}

void AppendToFile(const std::string& APath, const std::string& ALine) {
  const int fd = open(APath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < ALine.size()) {
    const ssize_t n = write(fd, ALine.data() + done, ALine.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace sim
