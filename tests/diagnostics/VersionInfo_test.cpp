/*
 * Checks how versions and bitness are put into text, and what the running test program reports
 * about itself.
 */
#include "diagnostics/VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "build_version.h"

TEST(VersionInfo, VersionToStringJoinsTheFourParts) {
  EXPECT_EQ(VersionToString(TFileVersion{}), u"0.0.0.0");
  // 65535 needs all 16 bits: a part printed as a signed 16-bit number would show -1.
  EXPECT_EQ(VersionToString(TFileVersion{1, 22, 333, 65535}), u"1.22.333.65535");
}

TEST(VersionInfo, BitnessFollowsThePointerWidth) {
  EXPECT_EQ(GetBitnessText(), sizeof(void*) == 8 ? u"64-bit" : u"32-bit");
}

TEST(VersionInfo, ExecutableVersionIsTheProjectVersion) {
  // Windows: from the VERSIONINFO resource; POSIX: compiled in.
  EXPECT_EQ(Utf16ToUtf8(VersionToString(ReadExecutableVersion())), TOVRIK_VERSION_TEXT);
}

TEST(VersionInfo, FileWithoutVersionGivesZeros) {
  const TFileVersion v = ReadFileVersion(u"no-such-file.exe");
  EXPECT_EQ(VersionToString(v), u"0.0.0.0");
}

TEST(VersionInfo, ExecutableNameIsTheFullPathOfThisProgram) {
  const std::filesystem::path exe(GetExecutableName());
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(exe));
  // stem() drops the extension, so one expected name fits with and without ".exe".
  EXPECT_EQ(exe.stem().string(), "diagnostics_tests");
}
