#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/library.h"

namespace platform {

char16_t LibraryPathDelimiter() { return u'/'; }

// POSIX has no short names: the folder is its own long form.
String LongFolderName(const String& AFolder) { return AFolder; }

bool LibraryFileExists(const String& APath) {
  struct stat st {};
  return stat(ToAnsi(APath).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void* LoadLibraryFile(const String& APath, String& AError) {
  // Bound once and never unloaded; entry points are looked up right away.
  void* library = dlopen(ToAnsi(APath).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    AError = TrimSystemMessage(FromAnsi(reason != nullptr ? reason : "dlopen failed"));
  }
  return library;
}

void* FindLibraryEntry(void* ALibrary, const char* AName) { return dlsym(ALibrary, AName); }

}  // namespace platform
