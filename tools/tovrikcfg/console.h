#pragma once
// The program's two output streams. Windows: wide console output when the
// handle is a console, else UTF-8 with CR LF line ends; POSIX: UTF-8.
#include "platform/text.h"

void WriteStandardOutput(const String& AText);
void WriteStandardError(const String& AText);
