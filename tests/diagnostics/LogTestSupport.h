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

inline std::string ReadBytes(const fs::path& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& AFile, const std::string& ABytes) {
  std::ofstream out(AFile, std::ios::binary);
  out << ABytes;
}

// Lines as the log would write the text: in the active ANSI code page.
inline std::string Ansi(const String& AText) { return platform::ToAnsi(AText); }

}  // namespace logtest
