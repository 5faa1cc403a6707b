#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/process.h"

#include <string>

namespace platform {

namespace {
// "<pid>-<n>.tmp", the ending ReplaceWholeFile gives its new file; the pid.
bool ReplacementEnding(const String& AEnding, String& APid) {
  const String suffix = u".tmp";
  if (AEnding.size() <= suffix.size() || AEnding.compare(AEnding.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const size_t dash = AEnding.find(u'-');
  if (dash == 0 || dash == String::npos || dash + 1 >= AEnding.size() - suffix.size()) return false;
  for (size_t i = 0; i < AEnding.size() - suffix.size(); ++i)
    if (i != dash && (AEnding[i] < u'0' || AEnding[i] > u'9')) return false;
  APid = AEnding.substr(0, dash);
  return true;
}
}  // namespace

int RemoveStaleReplacements(const String& APath) {
  const String own = IntToString(static_cast<long long>(CurrentProcessId()));
  int removed = 0;
  for (const String& ending : NameEndingsOfFiles(APath + u".")) {
    String pid;
    if (!ReplacementEnding(ending, pid) || pid == own) continue;
    // A process of that id still at work on it keeps its file; so does one the system will not tell of.
    if (pid.size() > 9 ||
        ProcessLiveness(static_cast<uint32_t>(std::stoul(Utf16ToUtf8(pid)))) != TProcessLiveness::Ended)
      continue;
    removed += DeleteFileAt(APath + u"." + ending) ? 1 : 0;
  }
  return removed;
}

}  // namespace platform
