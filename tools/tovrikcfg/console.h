#pragma once
// The program's console: its arguments as text and its two output streams.
// Windows: wide console output when the handle is a console, else UTF-8 with
// CR LF line ends; POSIX: UTF-8.
#include <vector>

#include "platform/text.h"

std::vector<String> ProgramArguments(int argc, char** argv);  // without the program name
void WriteStandardOutput(const String& Text);
void WriteStandardError(const String& Text);
