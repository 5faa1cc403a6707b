#include <cstdio>

#include "console.h"

namespace {

void WriteTo(FILE* stream, const String& Text) {
  const std::string bytes = Utf16ToUtf8(Text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(const String& Text) { WriteTo(stdout, Text); }
void WriteStandardError(const String& Text) { WriteTo(stderr, Text); }
