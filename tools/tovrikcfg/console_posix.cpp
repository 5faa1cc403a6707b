/*
 * Writes text to standard output or standard error as UTF-8, line ends unchanged, and flushes
 * after each call.
 */
#include <cstdio>

#include "console.h"

namespace {

void WriteTo(FILE* AStream, const String& AText) {
  const std::string bytes = Utf16ToUtf8(AText);
  std::fwrite(bytes.data(), 1, bytes.size(), AStream);
  std::fflush(AStream);
}

}  // namespace

void WriteStandardOutput(const String& AText) { WriteTo(stdout, AText); }
void WriteStandardError(const String& AText) { WriteTo(stderr, AText); }
