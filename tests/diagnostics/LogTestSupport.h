#pragma once
// A scratch folder per test and the bytes of its files; the log's lines are
// read with support/LogLines.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/LogLines.h"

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

// Lines as the log would write the text: in the active ANSI code page.
inline std::string Ansi(const String& text) { return platform::ToAnsi(text); }

}  // namespace logtest
