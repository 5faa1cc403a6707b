#include "platform/path_split.h"

namespace platform {

bool IsPathSeparator(char16_t c, PathSeparators separators) {
  switch (separators) {
    case PathSeparators::BackslashOrColon:
      return c == u'\\' || c == u':';
    case PathSeparators::BackslashOrSlash:
      return c == u'\\' || c == u'/';
    case PathSeparators::BackslashSlashOrColon:
      return c == u'\\' || c == u'/' || c == u':';
  }
  return false;
}

size_t LastPathSeparator(const String& path, PathSeparators separators) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1], separators)) return i - 1;
  return String::npos;
}

String FolderWithSeparator(const String& path, PathSeparators separators) {
  const size_t last = LastPathSeparator(path, separators);
  return last == String::npos ? String() : path.substr(0, last + 1);
}

String FileNamePart(const String& path, PathSeparators separators) {
  const size_t last = LastPathSeparator(path, separators);
  return last == String::npos ? path : path.substr(last + 1);
}

TPathParts SplitPath(const String& path) {
  const size_t last = LastPathSeparator(path, PathSeparators::BackslashOrColon);
  if (last == String::npos) return {String(), path};
  size_t folderEnd = last;
  if (path[last] == u'\\' && last > 0 && (path[last - 1] == u':' || path[last - 1] == u'\\')) folderEnd = last + 1;
  return {path.substr(0, folderEnd), path.substr(last + 1)};
}

String FileInFolderOf(const String& APath, const String& AName, TFolderCut ACut) {
  String folder = ACut == TFolderCut::KeepColon ? FolderWithSeparator(APath, PathSeparators::BackslashOrColon)
                                                : SplitPath(APath).Folder;
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder + AName;
}

}  // namespace platform
