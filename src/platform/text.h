#pragma once
// Text of the system is UTF-16 in memory on every platform; it is converted to
// 8-bit text only at the edges, through the functions below.
#include <cstdint>
#include <string>

using String = std::u16string;

namespace platform {

// The active ANSI code page as the system reports it (Windows: GetACP).
// POSIX has no such number: 65001 stands for a UTF-8 locale (also C or unset),
// 0 for any other character set of the locale.
unsigned AnsiCodePage();

// UTF-16 to the active ANSI code page. Characters the code page lacks become its
// default character ('?' on POSIX), never a look-alike; nothing is ever dropped.
std::string ToAnsi(const String& AText);

// UTF-16 to the code page of that Windows number (65001: UTF-8), with the same
// rule as ToAnsi. A code page the system does not know keeps ASCII and turns
// every other character into '?'.
std::string ToCodePage(const String& AText, unsigned ACodePage);

// Active ANSI code page to UTF-16.
String FromAnsi(const std::string& ABytes);

}  // namespace platform

// Portable conversions between the Unicode forms (text_common.cpp).
// Ill-formed input becomes U+FFFD (to UTF-16) or '?' (to UTF-8); never fails.
std::string Utf16ToUtf8(const String& AText);
String Utf8ToUtf16(const std::string& ABytes);

// Narrow ASCII literal or number text to String (bytes above 127 are taken as Latin-1).
String AsciiToString(const std::string& AAscii);

// Decimal text of a signed integer, "-" for negatives, no leading zeros.
String IntToString(long long AValue);
