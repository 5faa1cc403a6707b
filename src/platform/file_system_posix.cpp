/*
 * Looks up, creates, renames, deletes and lists files through POSIX calls and std::filesystem,
 * converting each UTF-16 name to UTF-8 first. Renames and deletions ask IsRenameRefused before
 * they touch the disk. Each failed rename goes through CountFailedRename, which supplies the false
 * result as well.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/file_system_seam.h"

namespace platform {
namespace {

std::string N(const String& AS) { return Utf16ToUtf8(AS); }

bool StatOf(const String& APath, struct stat& ASt) { return ::stat(N(APath).c_str(), &ASt) == 0; }

}  // namespace

String FolderPartOf(const String& AFileName) {
  const auto pos = AFileName.rfind(u'/');
  // The slash stays, so the folder's length is also where the name part starts: "a/b.log" gives
  // "a/".
  return pos == String::npos ? String() : AFileName.substr(0, pos + 1);
}

bool IsExistingFile(const String& APath) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder; whatever else is not a folder
  // counts as a file.
  return StatOf(APath, st) && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const String& APath) {
  struct stat st;
  return StatOf(APath, st) && S_ISDIR(st.st_mode);
}

bool CreateOneFolder(const String& APath) { return ::mkdir(N(APath).c_str(), 0755) == 0; }

bool RenameFileTo(const String& AFrom, const String& ATo, bool AReplace) {
  const std::string target = N(ATo);
  if (IsRenameRefused(AFrom)) return CountFailedRename();
  // rename() replaces silently; keep the Windows rule that a taken name fails.
  if (!AReplace && ::access(target.c_str(), F_OK) == 0) return CountFailedRename();
  return std::rename(N(AFrom).c_str(), target.c_str()) == 0 || CountFailedRename();
}

bool DeleteFileAt(const String& APath) { return !IsRenameRefused(APath) && ::unlink(N(APath).c_str()) == 0; }

std::vector<String> NameEndingsOfFiles(const String& APrefix) {
  const String folder = FolderPartOf(APrefix);
  const std::string start = N(APrefix.substr(folder.size()));
  std::vector<String> endings;
  std::error_code ec;
  // A folder that cannot be opened sets ec, so the loop never starts and the list stays empty.
  std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : N(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < start.size() || name.compare(0, start.size(), start) != 0) continue;
    std::error_code typeError;
    // An entry whose type cannot be determined is left out too.
    if (it->is_directory(typeError) || typeError) continue;
    endings.push_back(Utf8ToUtf16(name.substr(start.size())));
  }
  return endings;
}

}  // namespace platform
