// The network library beside this process's executable: the folder cut at "\"
// or "/" on either platform and joined with the system's delimiter.
#include <gtest/gtest.h>

#include "platform/library.h"

namespace {

TEST(LibraryPath, LibraryBesideExecutable) {
  // The folders do not exist, so their long form is the folder itself.
  const struct {
    const char16_t* Executable;
    const char16_t* Windows;
    const char16_t* Posix;
  } cases[] = {
      {u"C:\\tovrik_no_such\\tovriksvc.exe", u"C:\\tovrik_no_such\\varnok.dll", u"C:\\tovrik_no_such\\/varnok.dll"},
      {u"/opt/tovrik_no_such/tovriksvc", u"/opt/tovrik_no_such/\\varnok.dll", u"/opt/tovrik_no_such/varnok.dll"},
      // Quotes are no part of a path the system gives; they would stay.
      {u"\"C:\\tovrik no such\\tovriksvc.exe\"", u"\"C:\\tovrik no such\\varnok.dll",
       u"\"C:\\tovrik no such\\/varnok.dll"},
      // A drive's ":" ends no folder here.
      {u"D:tovriksvc.exe", u"\\varnok.dll", u"/varnok.dll"},
      {u"\\\\tovrik_no_such\\share\\tovriksvc.exe", u"\\\\tovrik_no_such\\share\\varnok.dll",
       u"\\\\tovrik_no_such\\share\\/varnok.dll"},
      {u"tovriksvc.exe", u"\\varnok.dll", u"/varnok.dll"},
      {u"", u"\\varnok.dll", u"/varnok.dll"},
      // Blanks and control characters before the folder go.
      {u" \tC:\\tovrik_no_such\\tovriksvc.exe", u"C:\\tovrik_no_such\\varnok.dll", u"C:\\tovrik_no_such\\/varnok.dll"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    const char16_t* expected = c.Windows;
#else
    const char16_t* expected = c.Posix;
#endif
    EXPECT_EQ(platform::LibraryBesideExecutable(c.Executable, u"varnok.dll"), expected) << Utf16ToUtf8(c.Executable);
  }
}

}  // namespace
