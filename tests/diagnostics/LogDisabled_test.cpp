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
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace logtest;

namespace {

// Allocations made on this thread while the calls run.
template <typename Calls>
long AllocationsOf(Calls calls) {
  const long before = gAllocations;
  calls();
  return gAllocations - before;
}

struct DisabledLogFixture : ::testing::Test {
  TScratchFolder dir;
  // Built beforehand: texts longer than a few characters allocate themselves.
  const String text = u"TPPPServiceV2 varnok_api_run returned 0, link COM3 up";
  const std::runtime_error boom{"boom"};
  const TParams params = {3, "abc", TParam::WideString(u"a wide string, longer than a few characters")};
  const TVariant result = TVariant::UnicodeString(u"a result, longer than a few characters");
  const std::string bytes = std::string(45, '\x7e');

  void TearDown() override { FreeGlobalLog(); }
};

}  // namespace

TEST_F(DisabledLogFixture, CountingSeesTheAllocationsOfAnEnabledLog) {
  // Without this the zero counts below could come from a counter that never counts.
  TLogFile log;
  log.SetFileName(dir.File("on.log"));
  log.SetEnabled(true);
  log.Debug(text);
  EXPECT_GT(AllocationsOf([&] { log.Debug(text); }), 0);
}

TEST_F(DisabledLogFixture, LevelMethodsMakeNoLine) {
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
                log.Trace(text);
                log.Debug(text);
                log.Info(text);
                log.Warning(text);
                log.Error(text);
                log.Critical(text);
                log.Error(text, boom);
                log.Trace(text, params);
                log.Debug(text, params);
                log.Info(text, params);
                log.Error(text, params);
                log.Debug(text, params, result);
                log.Debug(text, result);
                log.Debug(text, {3, "abc"});
                log.Debug(text, {3, "abc"}, result);
              }),
              0);
    EXPECT_EQ(fs::exists(own.Path("off.log")), everEnabled) << "a disabled log creates no file";
    EXPECT_EQ(ReadBytes(own.Path("off.log")), before) << "and writes nothing";
  }
}

TEST_F(DisabledLogFixture, LoggerMakesNoLine) {
  GlobalLog().SetFileName(dir.File("off.log"));
  const TLogger logger(u"TPPPServiceV2");
  EXPECT_EQ(AllocationsOf([&] {
              logger.Debug(text);
              logger.Info(text);
              logger.Error(text);
              logger.Error(text, &boom);
              logger.WriteMethodName(text);
              logger.WriteMethodValue(text, result);
              logger.WriteSeparator();
              logger.WriteRxData(bytes);
              logger.WriteTxData(bytes);
            }),
            0);
  EXPECT_FALSE(fs::exists(dir.Path("off.log")));
}
