#pragma once
// Settings file bytes from memory for the streaming read, handed over at most
// APiece bytes at a time, so that a test chooses where the pieces split.
#include "settings/TextLines.h"

using TMemorySource = TMemoryByteSource;
