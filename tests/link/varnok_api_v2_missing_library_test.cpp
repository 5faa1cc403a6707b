// No varnok.dll beside the executable: the binding fails with the system's
// reason, Start raises, and a later Start binds once the file is there.
#include <gtest/gtest.h>

#include <memory>

#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "link/PPPService_v2.h"
#include "link/varnok_api_v2.h"
#include "platform/SymbolicLink.h"
#include "platform/exception.h"

using namespace linktest;
namespace fs = std::filesystem;

TEST(TNetworkLibraryBinding, MissingLibraryIsLoggedAndRaisedAndALaterStartTriesAgain) {
  const fs::path dll = ExecutableFolder() / "varnok.dll";
  // The simulator placed one folder up by the build; a copy from an earlier run goes first.
  const fs::path source = ExecutableFolder().parent_path() / "varnok.dll";
  fs::remove(dll);
  ASSERT_TRUE(fs::exists(source));
  // Where the system lets us, the name is a link to nothing: that is no file either.
  const bool dangling = MakeSymbolicLink(ExecutableFolder() / "gone.dll", dll);
  SCOPED_TRACE(dangling ? "varnok.dll is a dangling link" : "no varnok.dll");
  SetLinkPauses({100, 10, 50, 50});
  TLogCapture log;
  const String path = GetNetworkLibraryPath();

  auto worker = std::make_unique<TPPPServiceV2>();
  try {
    worker->Start(Device());
    FAIL() << "Start did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"varnok api not loaded");
  }
  EXPECT_FALSE(LibraryLoaded());
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Level, "DEBUG");
  EXPECT_EQ(lines[0].Text, u"Loading " + path);
  EXPECT_EQ(lines[1].Level, "DEBUG");
  EXPECT_EQ(lines[1].Text, path + u" file not exists");
  EXPECT_EQ(lines[2].Level, "ERROR");
  EXPECT_EQ(lines[2].Text, u"LoadLibrary error: " + path);
  EXPECT_EQ(lines[3].Level, "ERROR");
  const String prefix = u"LoadLibrary error: ";
  ASSERT_GT(lines[3].Text.size(), prefix.size());
  EXPECT_EQ(lines[3].Text.substr(0, prefix.size()), prefix);
  const char16_t last = lines[3].Text.back();
  EXPECT_TRUE(last != u'.' && last != u' ' && last != u'\n' && last != u'\r') << "trailing " << int(last);

  // Stopping a worker whose start failed calls nothing.
  worker->Stop();
  EXPECT_EQ(log.Lines().size(), 4u);

  fs::remove(dll);  // the link itself, not what it names
  fs::copy_file(source, dll, fs::copy_options::overwrite_existing);
  TSimLibrary sim;
  ASSERT_TRUE(sim.Loaded());
  worker->Start(Device());
  EXPECT_TRUE(LibraryLoaded());
  const auto texts = log.Texts();
  ASSERT_GE(texts.size(), 9u);
  EXPECT_EQ(texts[4], u"Loading " + path);
  EXPECT_EQ(texts[5], path + u" file exists");
  EXPECT_EQ(texts[6], u"varnok.dll loaded");
  EXPECT_EQ(texts[7], u"varnok.dll loaded");
  worker.reset();
  EXPECT_EQ(sim.Calls().size(), 4u);
}
