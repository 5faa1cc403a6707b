/*
 * Joins path text: a log setting without a folder part is passed on to FileBesideExecutable.
 */
#include "platform/service_paths.h"

#include "platform/path_split.h"

namespace platform {

String FileBesideExecutable(const String& AExecutable, const String& AName) {
  String folder = SplitPath(AExecutable).Folder;
  // The empty test comes first because back() on an empty string is undefined; a folder already
  // ending in a backslash gets no second one.
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder + AName;
}

String ServiceLogPath(const String& AExecutable, const String& ALogFileSetting) {
  const TPathParts parts = SplitPath(ALogFileSetting);
  if (!parts.Folder.empty()) return ALogFileSetting;
  return FileBesideExecutable(AExecutable, parts.Name);
}

String RotatedLogName(const String& ALog, int64_t ANumber) { return ALog + u"." + IntToString(ANumber) + u".log"; }

}  // namespace platform
