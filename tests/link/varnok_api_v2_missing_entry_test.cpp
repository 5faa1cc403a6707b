// A library without one entry point (the build names it in MISSING_ENTRY and the
// case in MISSING_ENTRY_CASE): one
// error line naming it, Start raises, and the library stays loaded.
#include <gtest/gtest.h>

#include <memory>

#include "link/LinkTestSupport.h"
#include "link/PPPService_v2.h"
#include "link/varnok_api_v2.h"
#include "platform/exception.h"

using namespace linktest;

TEST(TNetworkLibraryBinding, MISSING_ENTRY_CASE) {
  TLogCapture log;
  const String path = GetNetworkLibraryPath();
  const String missing = AsciiToString(MISSING_ENTRY);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto worker = std::make_unique<TPPPServiceV2>();
    try {
      worker->Start(Device());
      FAIL() << "Start did not raise";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"varnok api not loaded");
    }
    EXPECT_FALSE(LibraryLoaded());
  }
  const auto lines = log.Lines();
  // Each attempt starts over: the same four lines twice.
  ASSERT_EQ(lines.size(), 8u);
  for (size_t base : {0u, 4u}) {
    EXPECT_EQ(lines[base + 0].Text, u"Loading " + path);
    EXPECT_EQ(lines[base + 1].Text, path + u" file exists");
    EXPECT_EQ(lines[base + 2].Text, u"varnok.dll loaded");
    EXPECT_EQ(lines[base + 2].Level, "DEBUG");
    EXPECT_EQ(lines[base + 3].Text, u"LoadLibrary error: " + missing);
    EXPECT_EQ(lines[base + 3].Level, "ERROR");
  }
  // Still loaded: the simulator answers from the same module.
  TSimLibrary sim;
  EXPECT_TRUE(sim.Loaded());
}
