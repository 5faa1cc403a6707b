#include "link/varnok_api_v2.h"

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "diagnostics/VersionInfo.h"
#include "platform/library.h"
#include "platform/path_split.h"

#include <atomic>

extern "C" {
Tvarnok_api_init varnok_api_init = nullptr;
Tvarnok_api_deinit varnok_api_deinit = nullptr;
Tvarnok_api_run varnok_api_run = nullptr;
Tvarnok_api_stop varnok_api_stop = nullptr;
}

namespace {

std::atomic<bool> gLibraryLoaded{false};
// The module stays loaded until the process ends; kept only to be looked up in.
std::atomic<void*> gLibrary{nullptr};

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

String Trim(const String& s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && IsBlankOrControl(s[first])) ++first;
  while (last > first && IsBlankOrControl(s[last - 1])) --last;
  return s.substr(first, last - first);
}

template <typename T>
bool FindEntry(void* Library, const char* Name, T& Entry) {
  void* address = platform::FindLibraryEntry(Library, Name);
  if (address == nullptr) {
    GlobalLog().Error(log_text::kLibraryError + AsciiToString(Name));
    return false;
  }
  Entry = reinterpret_cast<T>(address);
  return true;
}

}  // namespace

bool LibraryLoaded() { return gLibraryLoaded.load(); }

String GetNetworkLibraryPath() {
  String folder = Trim(platform::LongFolderName(
      platform::FolderWithSeparator(GetExecutableName(), platform::PathSeparators::BackslashOrSlash)));
  const char16_t delimiter = platform::LibraryPathDelimiter();
  if (folder.empty() || folder.back() != delimiter) folder += delimiter;
  return folder + u"varnok.dll";
}

bool LoadNetworkLibrary() {
  if (gLibraryLoaded.load()) return true;
  const String path = GetNetworkLibraryPath();
  GlobalLog().Debug(u"Loading " + path);
  GlobalLog().Debug(path + (platform::LibraryFileExists(path) ? u" file exists" : u" file not exists"));
  String error;
  void* library = platform::LoadLibraryFile(path, error);
  if (library == nullptr) {
    GlobalLog().Error(log_text::kLibraryError + path);
    GlobalLog().Error(log_text::kLibraryError + error);
    return false;
  }
  gLibrary.store(library);
  GlobalLog().Debug(u"varnok.dll loaded");
  if (!FindEntry(library, "varnok_api_init", varnok_api_init) ||
      !FindEntry(library, "varnok_api_deinit", varnok_api_deinit) ||
      !FindEntry(library, "varnok_api_run", varnok_api_run) || !FindEntry(library, "varnok_api_stop", varnok_api_stop))
    return false;
  gLibraryLoaded.store(true);
  GlobalLog().Debug(u"varnok.dll loaded");
  return true;
}
