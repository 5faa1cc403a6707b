#include <sys/stat.h>

#include "build_version.h"
#include "platform/version_resource.h"

namespace platform {

bool ReadFileVersionResource(const String& fileName, uint16_t parts[4]) {
  struct stat file, self;
  if (::stat(Utf16ToUtf8(fileName).c_str(), &file) != 0 || ::stat("/proc/self/exe", &self) != 0) return false;
  if (file.st_dev != self.st_dev || file.st_ino != self.st_ino) return false;
  parts[0] = TOVRIK_VERSION_MAJOR;
  parts[1] = TOVRIK_VERSION_MINOR;
  parts[2] = TOVRIK_VERSION_RELEASE;
  parts[3] = TOVRIK_VERSION_BUILD;
  return true;
}

String LoadExecutableString(unsigned) { return String(); }

}  // namespace platform
