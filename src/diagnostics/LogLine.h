#pragma once
// What a log line says: "[time stamp] [thread] " and, for a level line, its
// tag before the text. Where the line goes is the log file's business.
#include <cstdint>

#include "platform/text.h"

enum class TLogLevel : uint8_t { Trace, Debug, Info, Warning, Error, Critical };

// "[DEBUG] " and the like: 8 characters each, the last a blank.
const char16_t* LevelTag(TLogLevel ALevel);

// "dd.mm.yyyy hh:nn:ss.zzz" of the local clock.
String GetTimeStamp();
// "[" time stamp "] [" thread id, 8 digits at least "] ".
String GetLineHeader();

// A whole level line: line header, tag, text and CR LF, in one allocation.
String ComposeLine(TLogLevel ALevel, const String& AText);
// A line of the header block: line header, text and CR LF, without a tag.
String ComposeHeaderLine(const String& AText);

// The text of the warning that follows a failure: "Log: N lines lost, ...".
String LostLinesText(uint64_t ACount);
