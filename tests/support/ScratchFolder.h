#pragma once
// A folder of its own for each test, emptied first and removed afterwards;
// files are written and read back as raw bytes. Nothing depends on the working
// folder, so the tests run from any folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

class TScratchFolder {
 public:
  // Beside the test executable, named after the running test: the build
  // folder is the tree's own, and a run cut short leaves its folder there for
  // the next run to empty. The number keeps apart two folders of one test.
  TScratchFolder() : TScratchFolder(TestExecutableFolder(), CurrentTestName()) {}
  TScratchFolder(const std::filesystem::path& ABase, const std::string& AName) : FPath(ABase / AName) {
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // A path inside the folder, with the platform's own separators.
  std::filesystem::path Path(const std::string& ARelative) const {
    return (FPath / std::filesystem::path(ARelative)).make_preferred();
  }
  // The same path as the system's text, for the classes under test.
  String File(const std::string& ARelative) const { return Path(ARelative).u16string(); }

  void Write(const std::string& AName, const std::string& ABytes) const {
    std::ofstream out(Path(AName), std::ios::binary | std::ios::trunc);
    out << ABytes;
  }
  std::string Read(const std::string& AName) const {
    std::ifstream in(Path(AName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& AName) const { return std::filesystem::exists(Path(AName)); }
  size_t Count() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(FPath), {})); }

 private:
  static std::string CurrentTestName() {
    static std::atomic<unsigned> made{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "scratch_";
    name += info ? std::string(info->test_suite_name()) + "_" + info->name() : "outside_a_test";
    // Parameterised tests are named "Prefix/Case/0": one folder, not three.
    std::replace(name.begin(), name.end(), '/', '_');
    return name + "_" + std::to_string(++made);
  }

  std::filesystem::path FPath;
};
