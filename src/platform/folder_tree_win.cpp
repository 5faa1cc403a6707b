/*
 * Creates a chain of folders by recursion: each call sees to the parent before creating its own
 * folder, and stops where one already exists.
 */
#include <windows.h>

#include "platform/folder_tree.h"
#include "platform/path_split.h"
#include "platform/wide_text_win.h"

namespace platform {

void ForceDirectories(const String& AFolder) {
  String dir = AFolder;
  // A separator after a colon stays, since "C:\" is the root but "C:" the drive's current folder.
  while (dir.size() > 1 && IsPathSeparator(dir.back(), TPathSeparators::BackslashOrSlash) &&
         dir[dir.size() - 2] != u':')
    dir.pop_back();
  if (dir.empty()) return;
  const wchar_t* w = Wide(dir);
  const DWORD attrs = GetFileAttributesW(w);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return;
  const size_t cut = LastPathSeparator(dir, TPathSeparators::BackslashOrSlash);
  if (cut != String::npos && cut > 0) {
    String parent = dir.substr(0, cut);
    if (parent.back() == u':') parent += u'\\';
    // For "C:\" the parent is again "C:\"; this test ends the recursion.
    if (parent != dir) ForceDirectories(parent);
  }
  CreateDirectoryW(w, nullptr);
}

}  // namespace platform
