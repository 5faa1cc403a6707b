#include "link/varnok_api_v2.h"

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTexts.h"
#include "diagnostics/VersionInfo.h"
#include "platform/library.h"

#include <atomic>

extern "C" {
Tvarnok_api_init varnok_api_init = nullptr;
Tvarnok_api_deinit varnok_api_deinit = nullptr;
Tvarnok_api_run varnok_api_run = nullptr;
Tvarnok_api_stop varnok_api_stop = nullptr;
}

namespace {

// The library itself is never unloaded: its handle is needed only while the
// entry points are looked up, and not kept.
std::atomic<bool> gLibraryLoaded{false};

template <typename T>
bool FindEntry(void* ALibrary, const char* AName, T& AEntry) {
  void* address = platform::FindLibraryEntry(ALibrary, AName);
  if (address == nullptr) {
    GlobalLog().Error(log_text::kLibraryError + AsciiToString(AName));
    return false;
  }
  AEntry = reinterpret_cast<T>(address);
  return true;
}

}  // namespace

bool LibraryLoaded() { return gLibraryLoaded.load(); }

String GetNetworkLibraryPath() { return platform::LibraryBesideExecutable(GetExecutableName(), u"varnok.dll"); }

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
  GlobalLog().Debug(u"varnok.dll loaded");
  if (!FindEntry(library, "varnok_api_init", varnok_api_init) ||
      !FindEntry(library, "varnok_api_deinit", varnok_api_deinit) ||
      !FindEntry(library, "varnok_api_run", varnok_api_run) || !FindEntry(library, "varnok_api_stop", varnok_api_stop))
    return false;
  gLibraryLoaded.store(true);
  // Written a second time on purpose: the log shows the binding done, entry points included.
  GlobalLog().Debug(u"varnok.dll loaded");
  return true;
}
