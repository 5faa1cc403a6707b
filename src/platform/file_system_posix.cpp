#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"

namespace platform {
namespace {

std::string N(const String& AS) { return Utf16ToUtf8(AS); }

bool StatOf(const String& APath, struct stat& ASt) { return ::stat(N(APath).c_str(), &ASt) == 0; }

}  // namespace

String FolderPartOf(const String& AFileName) {
  const auto pos = AFileName.rfind(u'/');
  return pos == String::npos ? String() : AFileName.substr(0, pos + 1);
}

bool IsExistingFile(const String& APath) {
  struct stat st;
  return StatOf(APath, st) && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const String& APath) {
  struct stat st;
  return StatOf(APath, st) && S_ISDIR(st.st_mode);
}

bool CreateOneFolder(const String& APath) { return ::mkdir(N(APath).c_str(), 0755) == 0; }

bool RenameFileTo(const String& AFrom, const String& ATo, bool AReplace) {
  const std::string target = N(ATo);
  // rename() replaces silently; keep the Windows rule that a taken name fails.
  if (!AReplace && ::access(target.c_str(), F_OK) == 0) return false;
  return std::rename(N(AFrom).c_str(), target.c_str()) == 0;
}

bool DeleteFileAt(const String& APath) { return ::unlink(N(APath).c_str()) == 0; }

}  // namespace platform
