#pragma once
// Bytes of a fixture file (copied next to the test executable at build time).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchFolder.h"

inline std::string Fixture(const std::string& AName) {
  std::ifstream in(TestExecutableFolder() / "fixtures" / AName, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << AName;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
