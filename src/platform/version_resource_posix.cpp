/*
 * Answers version queries from constants built into the program, once the file asked about proves
 * to be the running executable.
 */
#include <sys/stat.h>

#include "build_version.h"
#include "platform/version_resource.h"

namespace platform {

bool ReadFileVersionResource(const String& AFileName, uint16_t AParts[4]) {
  struct stat file, self;
  if (::stat(Utf16ToUtf8(AFileName).c_str(), &file) != 0 || ::stat("/proc/self/exe", &self) != 0) return false;
  // Device and inode together identify a file, so a link to the executable matches too.
  if (file.st_dev != self.st_dev || file.st_ino != self.st_ino) return false;
  AParts[0] = TOVRIK_VERSION_MAJOR;
  AParts[1] = TOVRIK_VERSION_MINOR;
  AParts[2] = TOVRIK_VERSION_RELEASE;
  AParts[3] = TOVRIK_VERSION_BUILD;
  return true;
}

String LoadExecutableString(unsigned) { return String(); }

}  // namespace platform
