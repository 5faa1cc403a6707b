// The waits between a link's attempts and the collapsed run errors.
#include <gtest/gtest.h>

#include <vector>

#include "link/OutageWatch.h"
#include "link/RetryBackoff.h"
#include "link/RunErrorCounter.h"

namespace {

std::vector<int32_t> Waits(TRetryBackoff& ABackoff, int ACount) {
  std::vector<int32_t> waits;
  for (int i = 0; i < ACount; ++i) waits.push_back(ABackoff.Next());
  return waits;
}

TEST(RetryBackoff, DoublesUpToTheCapAndStartsAgainAfterAReset) {
  struct TCase {
    const char* Name;
    int32_t First, Max;
    std::vector<int32_t> Expected;
  };
  const TCase cases[] = {
      {"the product's", 5000, 60000, {5000, 10000, 20000, 40000, 60000, 60000, 60000}},
      {"a cap below the first wait is the first", 5000, 1000, {5000, 5000, 5000}},
      {"a cap that is not a doubling", 1000, 3000, {1000, 2000, 3000, 3000}},
      {"a cap at the top of the range does not overflow", 1 << 30, INT32_MAX, {1 << 30, INT32_MAX, INT32_MAX}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRetryBackoff backoff(c.First, c.Max);
    EXPECT_EQ(Waits(backoff, static_cast<int>(c.Expected.size())), c.Expected);
    EXPECT_EQ(backoff.Attempts(), static_cast<int32_t>(c.Expected.size()));
  }
  TRetryBackoff backoff(5000, 60000);
  Waits(backoff, 4);
  backoff.Reset();
  EXPECT_EQ(Waits(backoff, 2), (std::vector<int32_t>{5000, 10000}));
}

struct TResult {
  int32_t Code;
  int64_t AtMs;
  std::vector<String> Lines;
};

TEST(RunErrorCounter, ARunOfEqualErrorsIsItsFirstLineAndACountAtMostOnceAMinute) {
  const std::vector<TResult> results = {
      {-5, 0, {u"varnok run error -5"}},
      {-5, 500, {}},
      {-5, 1000, {}},
      // A minute after the last line: the count so far.
      {-5, 60000, {u"varnok run error -5 repeated 3 times"}},
      {-5, 60500, {}},
      // Another code ends the run: its count, then the new code's first line.
      {-7, 61000, {u"varnok run error -5 repeated 1 times", u"varnok run error -7"}},
      // A success ends it too.
      {0, 61500, {}},
      {0, 62000, {}},
      {-7, 62500, {u"varnok run error -7"}},
      {-7, 63000, {}},
      {0, 63500, {u"varnok run error -7 repeated 1 times"}},
  };
  TRunErrorCounter counter(60000);
  for (const TResult& r : results) {
    SCOPED_TRACE(r.AtMs);
    EXPECT_EQ(counter.Result(r.Code, r.AtMs), r.Lines);
  }
  EXPECT_TRUE(counter.Flush().empty());
  counter.Result(-1, 70000);
  counter.Result(-1, 70500);
  EXPECT_EQ(counter.Flush(), std::vector<String>{u"varnok run error -1 repeated 1 times"});
  EXPECT_TRUE(counter.Flush().empty());
}

// One warning per outage once it has lasted long enough, and one word of its
// end only when it was told; a new outage starts afresh.
TEST(OutageWatch, TellsAnOutageOnceWhenDueAndItsEndOnlyAfterThat) {
  TOutageWatch watch(30000);
  String cause;
  EXPECT_EQ(watch.MsUntilDue(0), -1);
  watch.Down(u"refused", 1000);
  EXPECT_EQ(watch.MsUntilDue(11000), 20000);
  EXPECT_FALSE(watch.DownDue(30999, cause));
  watch.Down(u"error -5", 20000);  // the same outage: its start stays, its cause changes
  EXPECT_TRUE(watch.DownDue(31000, cause));
  EXPECT_EQ(cause, u"error -5");
  EXPECT_FALSE(watch.DownDue(90000, cause));
  EXPECT_EQ(watch.MsUntilDue(90000), -1);
  EXPECT_TRUE(watch.Up());
  EXPECT_FALSE(watch.Up());
  // A short outage is neither told nor its end.
  watch.Down(u"refused", 100000);
  EXPECT_FALSE(watch.DownDue(129999, cause));
  EXPECT_FALSE(watch.Up());
  watch.Down(u"refused", 200000);
  EXPECT_TRUE(watch.DownDue(230000, cause));
}

}  // namespace
