/*
 * Tells which build is running and on what host; the executable's version goes from its path
 * through the version resource to dotted text, and nothing is cached between calls.
 */
#include "diagnostics/VersionInfo.h"

#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/version_resource.h"

String GetBitnessText() { return IntToString(static_cast<long long>(sizeof(void*) * 8)) + u"-bit"; }

TFileVersion ReadFileVersion(const String& AFileName) {
  uint16_t parts[4] = {0, 0, 0, 0};
  TFileVersion v;
  // A failed read returns the default zeros, which print as 0.0.0.0.
  if (!platform::ReadFileVersionResource(AFileName, parts)) return v;
  v.Major = parts[0];
  v.Minor = parts[1];
  v.Release = parts[2];
  v.Build = parts[3];
  return v;
}

String GetExecutableName() { return platform::ExecutablePath(); }

TFileVersion ReadExecutableVersion() { return ReadFileVersion(GetExecutableName()); }

String VersionToString(const TFileVersion& AV) {
  return IntToString(AV.Major) + u"." + IntToString(AV.Minor) + u"." + IntToString(AV.Release) + u"." +
         IntToString(AV.Build);
}

bool IsArm64Host() {
  uint16_t machine = 0;
  // A failed query counts as not ARM64.
  return platform::QueryNativeMachine(machine) && machine == 0xAA64;
}
