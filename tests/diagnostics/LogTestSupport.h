#pragma once
// Readers for what the log wrote, in a scratch folder per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/ScratchFolder.h"

namespace logtest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// The file's lines, split at CR LF; a last line without CR LF is kept as is.
inline std::vector<std::string> ReadLines(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What follows "[time stamp] [thread] " of a line.
inline std::string AfterLineHeader(const std::string& line) {
  const size_t pos = line.find("] ", line.find("] [") + 3);
  return pos == std::string::npos ? line : line.substr(pos + 2);
}

// Lines as the log would write the text: in the active ANSI code page.
inline std::string Ansi(const String& text) { return platform::ToAnsi(text); }

}  // namespace logtest
