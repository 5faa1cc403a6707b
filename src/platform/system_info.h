#pragma once
// The operating system and the processor the process runs on.
#include <cstdint>

#include "platform/text.h"

namespace platform {

struct TOsVersion {
  String Name;  // the release name, e.g. "Windows 10"
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  uint32_t ServicePackMajor = 0;  // 0: no service pack
};

// Windows: the real version numbers (RtlGetVersion, which does not depend on a
// manifest) and the release name. POSIX: uname's system name ("Linux") with
// the first three numbers of its release ("6.1.0-18-amd64" gives 6, 1, 0).
TOsVersion ReadOsVersion();

// Whether the native processor is AMD64 (x86-64), also for a 32-bit process on
// a 64-bit system. Windows: GetNativeSystemInfo; POSIX: uname's machine.
bool NativeProcessorIsAmd64();

// The host's native machine type (0x14C x86, 0x8664 x64, 0x1C4 ARM32,
// 0xAA64 ARM64). Windows: IsWow64Process2, looked up at run time, false when
// the system lacks it or it fails. POSIX: from uname's machine, false when unknown.
bool QueryNativeMachine(uint16_t& AMachine);

}  // namespace platform
