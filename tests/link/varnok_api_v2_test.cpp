// Binding the complete simulated library: the first start logs the loading,
// later starts of any worker log none of it.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "link/LinkPauses.h"
#include "link/LinkTestSupport.h"
#include "link/PPPService_v2.h"
#include "link/varnok_api_v2.h"

using namespace linktest;

// The library's entry points are cdecl. In the i686 build a caller that keeps a
// frame pointer survives a wrong convention without a visible fault, so the
// declared types are checked here.
#if defined(__i386__)
#define EXPECTED_CONVENTION __attribute__((cdecl))
#else
#define EXPECTED_CONVENTION
#endif
static_assert(std::is_same<Tvarnok_api_init, void*(EXPECTED_CONVENTION*)(const char*)>::value,
              "varnok_api_init is cdecl");
static_assert(std::is_same<Tvarnok_api_deinit, int32_t(EXPECTED_CONVENTION*)(void*)>::value,
              "varnok_api_deinit is cdecl");
static_assert(std::is_same<Tvarnok_api_run, int32_t(EXPECTED_CONVENTION*)(void*)>::value, "varnok_api_run is cdecl");
static_assert(std::is_same<Tvarnok_api_stop, int32_t(EXPECTED_CONVENTION*)(void*)>::value, "varnok_api_stop is cdecl");

TEST(TNetworkLibraryPath, IsVarnokDllInTheExecutablesFolder) {
  EXPECT_EQ(std::filesystem::path(GetNetworkLibraryPath()), ExecutableFolder() / "varnok.dll");
  EXPECT_FALSE(LibraryLoaded());  // forming the path binds nothing
}

TEST(TNetworkLibraryBinding, FirstBindLogsLoadedTwiceAndASecondWorkerLogsNoLoading) {
  ASSERT_FALSE(LibraryLoaded());
  SetLinkPauses({100, 10, 50, 50});
  TLogCapture log;
  TSimLibrary sim;
  const String path = GetNetworkLibraryPath();
  auto first = std::make_unique<TPPPServiceV2>();
  first->Start(Device(3, 7777));
  EXPECT_TRUE(LibraryLoaded());
  auto texts = log.Texts();
  ASSERT_GE(texts.size(), 5u);
  const std::vector<String> binding{u"Loading " + path, path + u" file exists", u"varnok.dll loaded",
                                    u"varnok.dll loaded"};
  EXPECT_EQ(std::vector<String>(texts.begin(), texts.begin() + 4), binding);
  EXPECT_EQ(texts[4], u"TPPPServiceV2 Starting varnok on COM3");
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(log.Lines()[i].Level, "DEBUG");

  const size_t before = texts.size();
  auto second = std::make_unique<TPPPServiceV2>();
  second->Start(Device(4, 7780));
  texts = log.Texts();
  ASSERT_GT(texts.size(), before);
  EXPECT_EQ(texts[before], u"TPPPServiceV2 Starting varnok on COM4");
  for (size_t i = before; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].rfind(u"Loading ", 0), 0u) << "line " << i;
    EXPECT_NE(texts[i], u"varnok.dll loaded");
  }
  first.reset();
  second.reset();
  EXPECT_EQ(sim.Calls().size(), 8u);
}
