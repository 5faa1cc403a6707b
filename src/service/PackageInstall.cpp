#include "service/PackageInstall.h"

#include "platform/path_split.h"
#include "platform/registry.h"
#include "settings/IniSyntax.h"

namespace {
// Written by the package: the install folder with a trailing "\". A 32-bit
// program reads the 32-bit view, which is where the 32-bit package writes it.
constexpr char16_t kPackageKey[] = u"SOFTWARE\\Velmora\\Tovrik";
constexpr char16_t kInstallDirValue[] = u"InstallDir";

String WithoutTrailingBackslashes(String AFolder) {
  while (!AFolder.empty() && AFolder.back() == u'\\') AFolder.pop_back();
  return AFolder;
}
}  // namespace

bool InstalledByPackage(const String& AExecutable) {
  platform::TLocalMachineRegistry reg;
  String installDir;
  if (!reg.OpenKey(kPackageKey, false) || !reg.ReadString(kInstallDirValue, installDir)) return false;
  const String own = WithoutTrailingBackslashes(
      platform::FolderWithSeparator(AExecutable, platform::TPathSeparators::BackslashOrSlash));
  const String packaged = WithoutTrailingBackslashes(installDir);
  return !packaged.empty() && SameTextFolded(own, packaged);
}
