#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/library.h"

namespace platform {

char16_t LibraryPathDelimiter() { return u'/'; }

// POSIX has no short names: the folder is its own long form.
String LongFolderName(const String& Folder) { return Folder; }

bool LibraryFileExists(const String& Path) {
  struct stat st {};
  return stat(ToAnsi(Path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void* LoadLibraryFile(const String& Path, String& Error) {
  // Bound once and never unloaded; entry points are looked up right away.
  void* library = dlopen(ToAnsi(Path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    Error = TrimSystemMessage(FromAnsi(reason != nullptr ? reason : "dlopen failed"));
  }
  return library;
}

void* FindLibraryEntry(void* Library, const char* Name) { return dlsym(Library, Name); }

}  // namespace platform
