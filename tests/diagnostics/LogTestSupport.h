#pragma once
// A scratch folder per test and readers for what the log wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"

namespace logtest {

namespace fs = std::filesystem;

// A fresh, empty folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::random_device rd;
    std::string name = std::string("tovrik_") + (info ? info->name() : "test") + "_" + std::to_string(rd());
    path_ = fs::temp_directory_path() / name;
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  // A name inside the folder, with the platform's own separators.
  String Name(const std::string& relative) const { return PathOf(relative).u16string(); }
  fs::path PathOf(const std::string& relative) const { return (path_ / fs::path(relative)).make_preferred(); }

 private:
  fs::path path_;
};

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
