/*
 * Cuts a path with one backward search; a path without a separator becomes all name, no folder.
 */
#include "platform/path.h"

TPathParts SplitPath(const String& APath) {
  const size_t i = APath.find_last_of(u"\\:");
  if (i == String::npos) return {String(), APath};
  size_t folderEnd = i;
  if (APath[i] == u'\\' && i > 0 && (APath[i - 1] == u':' || APath[i - 1] == u'\\')) folderEnd = i + 1;
  return {APath.substr(0, folderEnd), APath.substr(i + 1)};
}
