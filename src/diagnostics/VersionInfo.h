#pragma once
// Build and platform identification.
#include <cstdint>

#include "platform/text.h"

struct TFileVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
};

// "32-bit" or "64-bit": the build's pointer width.
String GetBitnessText();
// The file version from the file's version resource; zeros when it has none.
TFileVersion ReadFileVersion(const String& AFileName);
// Full path of the running executable.
String GetExecutableName();
TFileVersion ReadExecutableVersion();
// "%d.%d.%d.%d"
String VersionToString(const TFileVersion& AV);
// True when the host's native processor is ARM64.
bool IsArm64Host();
