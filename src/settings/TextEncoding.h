#pragma once
// How the settings file is encoded: told by its byte-order mark alone. A file
// without a mark is text in the active ANSI code page (so is UTF-8 without one).
#include <string>

#include "platform/text.h"

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding that the file's first bytes announce.
TTextEncoding DetectEncoding(const std::string& ABytes);

// The text of a file's bytes, without the mark. Never fails: bytes that do not
// decode become U+FFFD (or what the code page makes of them).
String DecodeText(const std::string& ABytes, TTextEncoding AEncoding);
// The same into Text, replacing what it held.
void DecodeTextInto(const std::string& ABytes, TTextEncoding AEncoding, String& AText);

// The bytes of a file in Encoding, starting with its mark (none for ANSI).
std::string EncodeText(const String& AText, TTextEncoding AEncoding);
