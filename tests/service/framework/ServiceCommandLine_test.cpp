/*
 * Feeds argument lists to ParseServiceCommandLine and checks the run mode and the silent flag that
 * come back.
 */
#include "service/framework/ServiceCommandLine.h"

#include <gtest/gtest.h>

// A switch counts only as a whole word after a single slash or dash, in upper or lower case:
// "-INSTALL" gives Install, while "/install:x", "//install" and "/stopped" fall back to Run. In
// the rows that name two modes the one given last is expected, so "/stop /install" gives Install.
TEST(ServiceCommandLine, ModeTable) {
  struct {
    std::vector<String> Args;
    TServiceRunMode Mode;
    // Independent of the mode and of the position: "/silent" alone leaves Run but still sets the
    // flag.
    bool Silent;
  } cases[] = {
      {{u"/install"}, TServiceRunMode::Install, false},
      {{u"-INSTALL"}, TServiceRunMode::Install, false},
      {{u"/Install"}, TServiceRunMode::Install, false},
      {{u"/install:x"}, TServiceRunMode::Run, false},
      {{u"install"}, TServiceRunMode::Run, false},
      {{u"//install"}, TServiceRunMode::Run, false},
      {{u"/"}, TServiceRunMode::Run, false},
      {{u"/uninstall"}, TServiceRunMode::Uninstall, false},
      {{u"-UnInstall", u"/silent"}, TServiceRunMode::Uninstall, true},
      {{u"/uninstall", u"/install"}, TServiceRunMode::Install, false},
      {{u"/install", u"/silent"}, TServiceRunMode::Install, true},
      {{u"foo", u"-Silent", u"bar", u"/INSTALL"}, TServiceRunMode::Install, true},
      {{u"/silent"}, TServiceRunMode::Run, true},
      {{u"/stop"}, TServiceRunMode::Stop, false},
      {{u"-SUSPEND"}, TServiceRunMode::Suspend, false},
      {{u"/stop", u"/suspend"}, TServiceRunMode::Suspend, false},
      {{u"/Resume"}, TServiceRunMode::Resume, false},
      {{u"/resume", u"/uninstall"}, TServiceRunMode::Uninstall, false},
      {{u"/stop", u"/install"}, TServiceRunMode::Install, false},
      {{u"/stopped"}, TServiceRunMode::Run, false},
      {{u"/removerules"}, TServiceRunMode::RemoveRules, false},
      {{u"-RemoveRules", u"/silent"}, TServiceRunMode::RemoveRules, true},
      {{u"/removerules", u"/uninstall"}, TServiceRunMode::Uninstall, false},
      {{u"/removerule"}, TServiceRunMode::Run, false},
      {{}, TServiceRunMode::Run, false},
  };
  for (const auto& c : cases) {
    // The arguments joined as UTF-8, so that a failing row can be told from the others.
    std::string shown;
    for (const auto& a : c.Args) shown += Utf16ToUtf8(a) + " ";
    const TServiceCommandLine cl = ParseServiceCommandLine(c.Args);
    EXPECT_EQ(cl.Mode(), c.Mode) << shown;
    EXPECT_EQ(cl.Silent, c.Silent) << shown;
  }
}
