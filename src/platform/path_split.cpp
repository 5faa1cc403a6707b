/*
 * Each caller passes the set of characters that count as separators, and one backward scan serves
 * the folder, file-name and split functions. SplitPath fixes its set to backslash and colon, so a
 * "/" stays inside a part.
 */
#include "platform/path_split.h"

namespace platform {

bool IsPathSeparator(char16_t AC, TPathSeparators ASeparators) {
  switch (ASeparators) {
    case TPathSeparators::BackslashOrColon:
      return AC == u'\\' || AC == u':';
    case TPathSeparators::BackslashOrSlash:
      return AC == u'\\' || AC == u'/';
    case TPathSeparators::BackslashSlashOrColon:
      return AC == u'\\' || AC == u'/' || AC == u':';
  }
  return false;
}

size_t LastPathSeparator(const String& APath, TPathSeparators ASeparators) {
  // i stays one past the index tested, so the unsigned counter never wraps and an empty path skips
  // the loop.
  for (size_t i = APath.size(); i > 0; --i)
    if (IsPathSeparator(APath[i - 1], ASeparators)) return i - 1;
  return String::npos;
}

String FolderWithSeparator(const String& APath, TPathSeparators ASeparators) {
  const size_t last = LastPathSeparator(APath, ASeparators);
  return last == String::npos ? String() : APath.substr(0, last + 1);
}

String FileNamePart(const String& APath, TPathSeparators ASeparators) {
  const size_t last = LastPathSeparator(APath, ASeparators);
  return last == String::npos ? APath : APath.substr(last + 1);
}

TPathParts SplitPath(const String& APath) {
  const size_t last = LastPathSeparator(APath, TPathSeparators::BackslashOrColon);
  if (last == String::npos) return {String(), APath};
  size_t folderEnd = last;
  // "C:\a.log" has last = 2 after a colon, so folderEnd is 3; "C:\logs\a.log" has last = 7, giving
  // "C:\logs".
  if (APath[last] == u'\\' && last > 0 && (APath[last - 1] == u':' || APath[last - 1] == u'\\')) folderEnd = last + 1;
  return {APath.substr(0, folderEnd), APath.substr(last + 1)};
}

}  // namespace platform
