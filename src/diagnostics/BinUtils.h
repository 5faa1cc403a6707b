#pragma once
// Raw bytes as text. An 8-bit string serves as the byte buffer: every char is
// one byte, taken as it is, without any code-page conversion.
#include <string>

// Each byte as two uppercase hexadecimal digits, one blank between two bytes:
// 7E FF 03. Empty input gives empty text.
std::string BytesToHex(const std::string& AData);
