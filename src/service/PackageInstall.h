#pragma once
// Whether the running executable is the one the Windows Installer package put
// on the computer: such a service is removed with its package, never by hand.
#include "platform/text.h"

// True when the package's InstallDir value names the folder of AExecutable.
bool InstalledByPackage(const String& AExecutable);
