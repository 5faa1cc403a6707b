/*
 * Builds the path of a library beside the executable and trims system messages, relying on
 * LongFolderName and LibraryPathDelimiter for what differs between platforms.
 */
#include "platform/library.h"

#include "platform/path_split.h"

namespace platform {

namespace {

bool IsBlankOrControl(char16_t AC) { return AC <= u' '; }

String Trim(const String& AS) {
  size_t first = 0;
  size_t last = AS.size();
  while (first < last && IsBlankOrControl(AS[first])) ++first;
  while (last > first && IsBlankOrControl(AS[last - 1])) --last;
  // Text made up only of blanks leaves first equal to last and gives an empty string.
  return AS.substr(first, last - first);
}

}  // namespace

String LibraryBesideExecutable(const String& AExecutable, const String& AName) {
  String folder = Trim(LongFolderName(FolderWithSeparator(AExecutable, TPathSeparators::BackslashOrSlash)));
  const char16_t delimiter = LibraryPathDelimiter();
  // Avoids a doubled delimiter: "C:\app" and "C:\app\" lead to the same path.
  if (folder.empty() || folder.back() != delimiter) folder += delimiter;
  return folder + AName;
}

String TrimSystemMessage(String AText) {
  while (!AText.empty()) {
    const char16_t c = AText.back();
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'.' && c != u'\t') break;
    AText.pop_back();
  }
  return AText;
}

}  // namespace platform
