// A disabled log must cost next to nothing, and so must not even make the
// line: every allocation of this test program is counted, and a dropped line
// must not add one. Its own program, so that the counting replacement of the
// global allocation functions touches no other test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogTestSupport.h"
#include "diagnostics/untLogger.h"

namespace {

thread_local long gAllocations = 0;

}  // namespace

// Not inlined: the compiler would otherwise see a pointer from operator new
// reach free and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t ASize) {
  ++gAllocations;
  if (void* p = std::malloc(ASize == 0 ? 1 : ASize)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t ASize) { return ::operator new(ASize); }
[[gnu::noinline]] void operator delete(void* AP) noexcept { std::free(AP); }
[[gnu::noinline]] void operator delete[](void* AP) noexcept { std::free(AP); }
[[gnu::noinline]] void operator delete(void* AP, std::size_t) noexcept { std::free(AP); }
[[gnu::noinline]] void operator delete[](void* AP, std::size_t) noexcept { std::free(AP); }

using namespace logtest;

namespace {

// Allocations made on this thread while the calls run.
template <typename Calls>
long AllocationsOf(Calls ACalls) {
  const long before = gAllocations;
  ACalls();
  return gAllocations - before;
}

struct TDisabledLogFixture : ::testing::Test {
  TScratchFolder Dir;
  // Built beforehand: texts longer than a few characters allocate themselves.
  const String Text = u"TPPPServiceV2 varnok_api_run returned 0, link COM3 up";
  const std::runtime_error Boom{"boom"};
  const TParams Params = {3, "abc", TParam::WideString(u"a wide string, longer than a few characters")};
  const TVariant Result = TVariant::UnicodeString(u"a result, longer than a few characters");
  const std::string Bytes = std::string(45, '\x7e');

  void TearDown() override { FreeGlobalLog(); }
};

}  // namespace

TEST_F(TDisabledLogFixture, CountingSeesTheAllocationsOfAnEnabledLog) {
  // Without this the zero counts below could come from a counter that never counts.
  TLogFile log;
  log.SetFileName(Dir.File("on.log"));
  log.SetEnabled(true);
  log.Debug(Text);
  EXPECT_GT(AllocationsOf([&] { log.Debug(Text); }), 0);
}

TEST_F(TDisabledLogFixture, LevelMethodsMakeNoLine) {
  for (const bool everEnabled : {false, true}) {
    SCOPED_TRACE(everEnabled ? "switched off after a line" : "never switched on");
    TScratchFolder own;
    TLogFile log;
    log.SetFileName(own.File("off.log"));
    if (everEnabled) {
      log.SetEnabled(true);
      log.Debug(u"on");
      log.SetEnabled(false);
    }
    const std::string before = ReadBytes(own.Path("off.log"));
    EXPECT_EQ(AllocationsOf([&] {
                log.Trace(Text);
                log.Debug(Text);
                log.Info(Text);
                log.Warning(Text);
                log.Error(Text);
                log.Critical(Text);
                log.Error(Text, Boom);
                log.Trace(Text, Params);
                log.Debug(Text, Params);
                log.Info(Text, Params);
                log.Error(Text, Params);
                log.Debug(Text, Params, Result);
                log.Debug(Text, Result);
                log.Debug(Text, {3, "abc"});
                log.Debug(Text, {3, "abc"}, Result);
              }),
              0);
    EXPECT_EQ(fs::exists(own.Path("off.log")), everEnabled) << "a disabled log creates no file";
    EXPECT_EQ(ReadBytes(own.Path("off.log")), before) << "and writes nothing";
  }
}

TEST_F(TDisabledLogFixture, LoggerMakesNoLine) {
  GlobalLog().SetFileName(Dir.File("off.log"));
  const TLogger logger(u"TPPPServiceV2");
  EXPECT_EQ(AllocationsOf([&] {
              logger.Debug(Text);
              logger.Info(Text);
              logger.Error(Text);
              logger.Error(Text, &Boom);
              logger.WriteMethodName(Text);
              logger.WriteMethodValue(Text, Result);
              logger.WriteSeparator();
              logger.WriteRxData(Bytes);
              logger.WriteTxData(Bytes);
            }),
            0);
  EXPECT_FALSE(fs::exists(Dir.Path("off.log")));
}
