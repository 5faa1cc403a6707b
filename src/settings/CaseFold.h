#pragma once
// The letter-case rule now lives with the rest of the file's syntax.
#include "settings/IniSyntax.h"
