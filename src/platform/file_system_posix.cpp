#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"

namespace platform {
namespace {

std::string N(const String& s) { return Utf16ToUtf8(s); }

bool StatOf(const String& path, struct stat& st) { return ::stat(N(path).c_str(), &st) == 0; }

}  // namespace

String FolderPartOf(const String& fileName) {
  const auto pos = fileName.rfind(u'/');
  return pos == String::npos ? String() : fileName.substr(0, pos + 1);
}

bool IsExistingFile(const String& path) {
  struct stat st;
  return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const String& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool CreateOneFolder(const String& path) { return ::mkdir(N(path).c_str(), 0755) == 0; }

bool RenameFileTo(const String& from, const String& to, bool replace) {
  const std::string target = N(to);
  // rename() replaces silently; keep the Windows rule that a taken name fails.
  if (!replace && ::access(target.c_str(), F_OK) == 0) return false;
  return std::rename(N(from).c_str(), target.c_str()) == 0;
}

bool DeleteFileAt(const String& path) { return ::unlink(N(path).c_str()) == 0; }

}  // namespace platform
