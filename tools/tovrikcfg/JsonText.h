#pragma once
// JSON strings in standard escaping, for the program's --json outputs.
#include "platform/text.h"

// Appends Text as a JSON string: quotes, the two-character escapes, \uXXXX
// for other control characters and for what would act on a console.
void AppendJsonString(String& Out, const String& Text);
