/*
 * Answers each query from its own uname call; when that fails, the version numbers stay 0 and the
 * processor queries return false.
 */
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#include "platform/system_info.h"

namespace platform {

TOsVersion ReadOsVersion() {
  TOsVersion os;
  utsname u{};
  if (::uname(&u) != 0) {
    os.Name = u"POSIX";
    return os;
  }
  os.Name = Utf8ToUtf16(u.sysname);
  unsigned major = 0, minor = 0, build = 0;
  // Numbers that sscanf cannot read keep their 0: "6.1-rc2" gives 6, 1, 0.
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
  os.Major = major;
  os.Minor = minor;
  os.Build = build;
  return os;
}

bool NativeProcessorIsAmd64() {
  utsname u{};
  return ::uname(&u) == 0 && std::strcmp(u.machine, "x86_64") == 0;
}

bool QueryNativeMachine(uint16_t& AMachine) {
  utsname u{};
  if (::uname(&u) != 0) return false;
  const char* m = u.machine;
  if (std::strcmp(m, "x86_64") == 0) {
    AMachine = 0x8664;
  } else if (std::strcmp(m, "aarch64") == 0 || std::strcmp(m, "arm64") == 0) {
    AMachine = 0xAA64;
  } else if (m[0] == 'i' && std::strcmp(m + 2, "86") == 0) {
    // Skips the second character, so i386 and i686 both match.
    AMachine = 0x14C;
  } else if (std::strncmp(m, "arm", 3) == 0) {
    // Must come after the arm64 test, since "arm64" also starts with "arm"; "armv7l" ends up here.
    AMachine = 0x1C4;
  } else {
    return false;
  }
  return true;
}

}  // namespace platform
