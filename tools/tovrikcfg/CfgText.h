#pragma once
// How texts reach the administrator: characters that would act on the console
// instead of showing are written as escapes, and file errors speak Russian.
#include "platform/text.h"

// A control character (C0 but the line feed, DEL, C1) or a bidirectional
// formatting character: it would act on the console instead of showing.
bool ActsOnConsole(char16_t AC);

// Text with every such character written as \xNN or \uNNNN.
String Printable(const String& AText);

// A file error of the platform layer ("Cannot open file "X". reason") in
// Russian, the system's reason kept as it is; any other text unchanged.
String FileErrorText(const String& AMessage);
