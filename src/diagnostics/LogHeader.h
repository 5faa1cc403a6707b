#pragma once
// The header block that starts every new log file: the build, the system it
// runs on, and the extra lines the owner set.
#include <vector>

#include "platform/system_info.h"
#include "platform/text.h"

// The texts of the block's lines, first to last; each is written with a line
// header and no tag.
std::vector<String> HeaderBlockLines(const std::vector<String>& AExtraLines);

// "Windows 7 Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)"; no
// service pack part when the system reports none.
String OsDescription(const platform::TOsVersion& AVersion, bool AX64);

// The extra lines given as one text, split at CR LF, CR or LF; a last break
// adds no empty line.
std::vector<String> SplitHeaderLines(const String& AHeader);
