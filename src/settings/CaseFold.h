#pragma once
// Kept by this name for the files that still include it: the letter-case rule
// is in IniSyntax.h.
#include "settings/IniSyntax.h"
