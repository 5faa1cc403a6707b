#pragma once
// Kept by this name for the files that still include it: the integer rule is
// in IniSyntax.h.
#include "settings/IniSyntax.h"
