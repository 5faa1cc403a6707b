#pragma once
// JSON strings in standard escaping, for the program's --json outputs.
#include "platform/text.h"

// Appends Text as a JSON string: quotes, the two-character escapes, \u00XX
// for other control characters; everything else as it is.
void AppendJsonString(String& Out, const String& Text);
