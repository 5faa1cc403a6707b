#pragma once
// A folder of its own for each test, beside the test executable, removed
// afterwards; files are written and read back as raw bytes. Nothing depends on
// the working folder, so the tests run from any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process.h"
#include "platform/text.h"

// The folder of the running test executable, where the build puts the fixtures.
inline std::filesystem::path TestExecutableFolder() {
  return std::filesystem::path(platform::ExecutablePath()).parent_path();
}

class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = TestExecutableFolder() / ("scratch_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  std::filesystem::path Path(const std::string& name) const { return path_ / name; }
  // The same path as the system's text, for the classes under test.
  String File(const std::string& name) const { return Path(name).u16string(); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  size_t Count() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_), {})); }

 private:
  std::filesystem::path path_;
};

// Bytes of a fixture file (copied next to the test executable at build time).
inline std::string Fixture(const std::string& name) {
  std::ifstream in(TestExecutableFolder() / "fixtures" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
