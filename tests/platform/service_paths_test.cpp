// Where the service's files lie for each kind of executable path: the service
// and tovrikcfg both name them through these functions.
#include <gtest/gtest.h>

#include "platform/service_paths.h"

namespace {

// The executables of the tables: each kind of path the service manager may
// record, or the system may give the service as its own.
constexpr char16_t kPlain[] = u"C:\\Program Files\\Tovrik\\tovriksvc.exe";
constexpr char16_t kRoot[] = u"C:\\tovriksvc.exe";
// Quotes that enclose the whole path are the callers' to remove (Dequote);
// those of a command line with arguments stay, and its folder ends in them.
constexpr char16_t kQuoted[] = u"\"C:\\A B\\tovriksvc.exe\"";
constexpr char16_t kQuotedWithArguments[] = u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\y";
constexpr char16_t kSlashArguments[] = u"C:\\Tovrik\\tovriksvc.exe /log a/b";
// Relative to drive D's current folder; the service's folder is "D", as the
// log settings cut such a path.
constexpr char16_t kDriveRelative[] = u"D:tovriksvc.exe";
constexpr char16_t kUnc[] = u"\\\\server\\share\\tovriksvc.exe";
constexpr char16_t kNoFolder[] = u"tovriksvc.exe";

TEST(ServicePaths, FileBesideExecutable) {
  const struct {
    const char16_t* Executable;
    const char16_t* File;
  } cases[] = {
      {kPlain, u"C:\\Program Files\\Tovrik\\tovriksvc.ini"},
      {kRoot, u"C:\\tovriksvc.ini"},
      {kQuoted, u"\"C:\\A B\\tovriksvc.ini"},
      {kQuotedWithArguments, u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\tovriksvc.ini"},
      {kSlashArguments, u"C:\\Tovrik\\tovriksvc.ini"},
      {kDriveRelative, u"D\\tovriksvc.ini"},
      {u"D:\\tovriksvc.exe", u"D:\\tovriksvc.ini"},
      {kUnc, u"\\\\server\\share\\tovriksvc.ini"},
      {kNoFolder, u"\\tovriksvc.ini"},
      {u"", u"\\tovriksvc.ini"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::FileBesideExecutable(c.Executable, u"tovriksvc.ini"), c.File) << Utf16ToUtf8(c.Executable);
}

TEST(ServicePaths, ServiceLogPath) {
  const struct {
    const char16_t* Executable;
    const char16_t* LogFile;  // the LogFile value
    const char16_t* Path;
  } cases[] = {
      // A bare name lies beside the executable, whatever its path.
      {kPlain, u"tovrikservice.log", u"C:\\Program Files\\Tovrik\\tovrikservice.log"},
      {kRoot, u"a.log", u"C:\\a.log"},
      {kQuotedWithArguments, u"t.log", u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\t.log"},
      {kDriveRelative, u"t.log", u"D\\t.log"},
      {kUnc, u"t.log", u"\\\\server\\share\\t.log"},
      {kNoFolder, u"t.log", u"\\t.log"},
      // A "/" ends no folder, and a lone leading "\" leaves none.
      {kPlain, u"logs/t.log", u"C:\\Program Files\\Tovrik\\logs/t.log"},
      {kPlain, u"\\t.log", u"C:\\Program Files\\Tovrik\\t.log"},
      {kPlain, u"", u"C:\\Program Files\\Tovrik\\"},
      // A folder part of any kind is the service's to take as it is.
      {kPlain, u"D:\\logs\\t.log", u"D:\\logs\\t.log"},
      {kPlain, u"C:t.log", u"C:t.log"},
      {kPlain, u"logs\\t.log", u"logs\\t.log"},
      {kPlain, u"\\\\server\\share\\t.log", u"\\\\server\\share\\t.log"},
      {kDriveRelative, u"D:\\logs\\t.log", u"D:\\logs\\t.log"},
      {kNoFolder, u"logs\\t.log", u"logs\\t.log"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ServiceLogPath(c.Executable, c.LogFile), c.Path)
        << Utf16ToUtf8(c.Executable) << " with LogFile=" << Utf16ToUtf8(c.LogFile);
}

TEST(ServicePaths, RotatedLogNameKeepsTheWholeName) {
  const struct {
    const char16_t* Log;
    int64_t Number;
    const char16_t* Rotated;
  } cases[] = {
      {u"C:\\Program Files\\Tovrik\\tovrikservice.log", 1, u"C:\\Program Files\\Tovrik\\tovrikservice.log.1.log"},
      {u"\"C:\\A B\\t.log", 2, u"\"C:\\A B\\t.log.2.log"},
      {u"D\\t.log", 12, u"D\\t.log.12.log"},
      {u"D:t.log", 99, u"D:t.log.99.log"},
      {u"\\\\server\\share\\t.log", 5, u"\\\\server\\share\\t.log.5.log"},
      {u"t", 100, u"t.100.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RotatedLogName(c.Log, c.Number), c.Rotated) << Utf16ToUtf8(c.Log);
}

}  // namespace
