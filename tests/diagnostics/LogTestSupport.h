#pragma once
// The bytes of a log test's files, in a scratch folder per test; the log's
// lines are read with support/LogLines.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/LogLines.h"
#include "support/ScratchFolder.h"

namespace logtest {

namespace fs = std::filesystem;
using testsupport::AfterLineHeader;
using testsupport::ReadLogLines;
using testsupport::ReadLogTexts;

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Lines as the log would write the text: in the active ANSI code page.
inline std::string Ansi(const String& text) { return platform::ToAnsi(text); }

}  // namespace logtest
