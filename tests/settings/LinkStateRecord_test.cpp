// The state record the service publishes and tovrikcfg reads back.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"
#include "settings/LinkStateRecord.h"

namespace {

// One register is running with nearly all its fields set, the other is retrying and leaves many at
// their defaults. A round trip thus covers filled and unfilled fields, and differing values reveal
// any mix-up between the two.
TServiceStateRecord TwoRegisters() {
  TServiceStateRecord record;
  record.ProcessId = 4242;
  record.Written = u"2026-12-17T20:45:01.123Z";
  record.Applied = u"2026-12-17T20:40:00.500Z";
  record.LastApply.Serial = 3;
  record.LastApply.Added = {12};
  record.LastApply.Changed = {3, 17};
  record.LastApply.Failed = u"COM12: нет потока; COM17: нет памяти";
  TRegisterStateRecord up;
  up.ComNumber = 3;
  up.TCPPort = 7001;
  up.TCPPortKKT = 7101;
  up.SocksPort = 7201;
  up.IP = u"10.1.3.1";
  up.IPKKT = u"10.1.3.2";
  up.DNS = u"8.8.8.8";
  up.Phase = TLinkPhase::Running;
  up.Since = u"2026-12-17T20:40:00.000Z";
  up.Attempts = 2;
  up.LastError = u"initialization refused";
  up.LastErrorTime = u"2026-12-17T20:39:55.000Z";
  up.Rules = TRulesPhase::InPlace;
  TRegisterStateRecord down;
  down.ComNumber = 12;
  down.TCPPort = 7002;
  down.Phase = TLinkPhase::Retrying;
  down.RetryInSeconds = 40;
  down.Rules = TRulesPhase::Failed;
  down.RulesError = u"tovrikservice_7002_IN: exit code 1";
  record.Registers = {up, down};
  return record;
}

}  // namespace

TEST(LinkStateRecord, WhatIsWrittenReadsBackTheSame) {
  const TServiceStateRecord written = TwoRegisters();
  TServiceStateRecord read;
  // The rest of the test reads from this result, so a refusal ends it here.
  ASSERT_TRUE(ReadStateRecord(WriteStateRecord(written), read));
  EXPECT_EQ(read.ProcessId, 4242u);
  EXPECT_EQ(read.Written, written.Written);
  EXPECT_EQ(read.Applied, written.Applied);
  EXPECT_EQ(read.LastApply.Serial, 3);
  // TwoRegisters sets neither Refused nor Removed, so both must come back empty rather than pick
  // up text from a neighbouring field.
  EXPECT_EQ(read.LastApply.Refused, u"");
  EXPECT_EQ(read.LastApply.Added, std::vector<int32_t>{12});
  EXPECT_EQ(read.LastApply.Changed, (std::vector<int32_t>{3, 17}));
  EXPECT_TRUE(read.LastApply.Removed.empty());
  EXPECT_EQ(read.LastApply.Failed, written.LastApply.Failed);
  // The loop below indexes both vectors, so a wrong count must stop the test first.
  ASSERT_EQ(read.Registers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TRegisterStateRecord& a = written.Registers[i];
    const TRegisterStateRecord& b = read.Registers[i];
    EXPECT_EQ(b.ComNumber, a.ComNumber);
    EXPECT_EQ(b.TCPPort, a.TCPPort);
    EXPECT_EQ(b.TCPPortKKT, a.TCPPortKKT);
    EXPECT_EQ(b.SocksPort, a.SocksPort);
    EXPECT_EQ(b.IP, a.IP);
    EXPECT_EQ(b.IPKKT, a.IPKKT);
    EXPECT_EQ(b.DNS, a.DNS);
    EXPECT_EQ(b.Phase, a.Phase);
    EXPECT_EQ(b.Since, a.Since);
    EXPECT_EQ(b.Attempts, a.Attempts);
    EXPECT_EQ(b.LastError, a.LastError);
    EXPECT_EQ(b.LastErrorTime, a.LastErrorTime);
    EXPECT_EQ(b.RetryInSeconds, a.RetryInSeconds);
    EXPECT_EQ(b.Rules, a.Rules);
    EXPECT_EQ(b.RulesError, a.RulesError);
  }
}

TEST(LinkStateRecord, ALineBreakInATextStartsNoSectionNorKey) {
  TServiceStateRecord written = TwoRegisters();
  // These texts carry line breaks followed by what would pass for a section header or a key if it
  // stood on its own line.
  written.LastApply.Refused = u"COM3: нет ключа\r\n[COM9]";
  written.Registers[0].LastError = u"run error\r\n[COM9]\r\nComNumber=9";
  written.Registers[1].RulesError = u"exit code 1\nRules=in place";
  TServiceStateRecord read;
  ASSERT_TRUE(ReadStateRecord(WriteStateRecord(written), read));
  ASSERT_EQ(read.Registers.size(), 2u);
  // Each CR and each LF turns into one blank, so a CR LF leaves two. The text stays readable, but
  // its line structure is not restored on reading.
  EXPECT_EQ(read.LastApply.Refused, u"COM3: нет ключа  [COM9]");
  EXPECT_EQ(read.Registers[0].LastError, u"run error  [COM9]  ComNumber=9");
  EXPECT_EQ(read.Registers[0].Rules, TRulesPhase::InPlace);
  // Had the break in RulesError survived, "Rules=in place" would be a line of its own and could
  // replace the failed phase with a good one.
  EXPECT_EQ(read.Registers[1].Rules, TRulesPhase::Failed);
}

TEST(LinkStateRecord, EveryPhaseHasAWordThatReadsBack) {
  for (TLinkPhase p : {TLinkPhase::Starting, TLinkPhase::Running, TLinkPhase::Failing, TLinkPhase::Retrying,
                       TLinkPhase::Stopped, TLinkPhase::GivenUp}) {
    // This is also the first phase tried, so for that one only the returned true shows that its
    // word was recognised. The same holds for Off in the loop below.
    TLinkPhase back = TLinkPhase::Starting;
    EXPECT_TRUE(LinkPhaseFromName(LinkPhaseName(p), back));
    EXPECT_EQ(back, p);
  }
  for (TRulesPhase p : {TRulesPhase::Off, TRulesPhase::Adding, TRulesPhase::InPlace, TRulesPhase::Failed,
                        TRulesPhase::FirewallDisabled}) {
    TRulesPhase back = TRulesPhase::Off;
    EXPECT_TRUE(RulesPhaseFromName(RulesPhaseName(p), back));
    EXPECT_EQ(back, p);
  }
}

TEST(LinkStateRecord, NotARecordIsRefusedAndUnknownWordsAreNotUp) {
  TServiceStateRecord read;
  // A record needs a process id other than zero: the second text has none and the third has 0. The
  // other two have no service section at all.
  for (const char* bytes : {"", "[service]\r\nWritten=x\r\n", "[service]\r\nProcessId=0\r\n", "garbage"})
    EXPECT_FALSE(ReadStateRecord(bytes, read)) << bytes;
  // Unknown words for State and Rules do not refuse the record. The register is still listed but
  // does not count as up, so a state the reader cannot interpret is not shown as working.
  ASSERT_TRUE(
      ReadStateRecord("[service]\r\nProcessId=7\r\n[COM4]\r\nComNumber=4\r\nState=dancing\r\nRules=maybe\r\n", read));
  ASSERT_EQ(read.Registers.size(), 1u);
  EXPECT_FALSE(RegisterUp(read.Registers[0]));
}

TEST(LinkStateRecord, UpMeansRunningWithTheRulesWanted) {
  struct TCase {
    TLinkPhase Phase;
    TRulesPhase Rules;
    bool Up;
  };
  // Running counts as up when the rules are off or in place, but not while they are being added or
  // after they failed. The rows with other phases use rules that would pass with Running, so there
  // the phase alone makes the answer false.
  const TCase cases[] = {
      {TLinkPhase::Running, TRulesPhase::Off, true},      {TLinkPhase::Running, TRulesPhase::InPlace, true},
      {TLinkPhase::Running, TRulesPhase::Adding, false},  {TLinkPhase::Running, TRulesPhase::Failed, false},
      {TLinkPhase::Failing, TRulesPhase::InPlace, false}, {TLinkPhase::Retrying, TRulesPhase::Off, false},
      {TLinkPhase::Starting, TRulesPhase::Off, false},    {TLinkPhase::Stopped, TRulesPhase::Off, false},
  };
  for (const TCase& c : cases) {
    TRegisterStateRecord r;
    r.Phase = c.Phase;
    r.Rules = c.Rules;
    EXPECT_EQ(RegisterUp(r), c.Up) << static_cast<int>(c.Phase) << "/" << static_cast<int>(c.Rules);
  }
}

// Stamps in UTC, across a leap day, a year's end and before 1970, and back.
TEST(LinkStateRecord, StateStampsAreUtcWithMilliseconds) {
  // The row for -1 needs rounding down: one millisecond before 1970 is day -1 with 23:59:59.999,
  // whereas division that truncates towards zero would land on day 0. 951782400000 is exactly
  // 11016 days, which falls on 29 February 2000.
  const struct {
    int64_t Milliseconds;
    const char16_t* Stamp;
  } cases[] = {
      {1797592953456, u"2026-12-18T11:22:33.456Z"},
      {951782400000, u"2000-02-29T00:00:00.000Z"},
      {1711846799999, u"2024-03-31T00:59:59.999Z"},
      {0, u"1970-01-01T00:00:00.000Z"},
      {-1, u"1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StateStamp(c.Milliseconds), c.Stamp);
    // A start value found in no row, so a parser that returns true without storing a result is
    // caught, the zero row included.
    int64_t back = 12345;
    EXPECT_TRUE(StateStampMilliseconds(c.Stamp, back)) << Utf16ToUtf8(c.Stamp);
    EXPECT_EQ(back, c.Milliseconds) << Utf16ToUtf8(c.Stamp);
  }
}

// What an older service wrote (its local time in the log's form), and stamps
// spoilt in any one place, are no state stamps.
TEST(LinkStateRecord, OtherTimesAreNoStateStamps) {
  // The form is exact: the T, the three digits of milliseconds and a capital Z are all required,
  // and an offset such as +03 does not replace the Z. Month 13, day 00, hour 24 and minute 60 have
  // the right shape but are out of range.
  for (const char16_t* text :
       {u"18.12.2026 11:22:33.456", u"", u"2026-12-18T11:22:33.456", u"2026-12-18T11:22:33Z",
        u"2026-12-18 11:22:33.456Z", u"2026-12-18T11:22:33.456+03", u"2026-13-18T11:22:33.456Z",
        u"2026-12-00T11:22:33.456Z", u"2026-12-18T24:00:00.000Z", u"2026-12-18T11:60:33.456Z",
        u"2026-12-1xT11:22:33.456Z", u" 2026-12-18T11:22:33.456Z", u"2026-12-18T11:22:33.456z"}) {
    int64_t ms = 7;
    EXPECT_FALSE(StateStampMilliseconds(text, ms)) << Utf16ToUtf8(text);
    // A refused text leaves the caller's number as it was.
    EXPECT_EQ(ms, 7) << Utf16ToUtf8(text);
  }
}

// The stamp of now reads back as the UTC clock's reading.
TEST(LinkStateRecord, StampOfNowIsTheUtcClock) {
  // The clock is read on both sides of the stamp, so the test needs no fixed time. The bounds are
  // inclusive because all three readings may fall in the same millisecond.
  const int64_t before = platform::UtcMilliseconds();
  const String now = StateStampNow();
  const int64_t after = platform::UtcMilliseconds();
  int64_t stamped = 0;
  ASSERT_TRUE(StateStampMilliseconds(now, stamped)) << Utf16ToUtf8(now);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
}

// A record of an older service, its times in local time, reads without a
// fault; its times are kept as written.
TEST(LinkStateRecord, RecordOfAnOlderServiceReads) {
  TServiceStateRecord read;
  // ReadStateRecord takes times as plain text and does not check their form, so an old local time
  // cannot make the whole record fail. This text has no entries about the last apply either, and
  // Serial then reads as 0.
  ASSERT_TRUE(ReadStateRecord(
      "[service]\r\nProcessId=7\r\nWritten=16.12.2026 08:00:59.500\r\n[COM4]\r\nComNumber=4\r\nState=running\r\n"
      "Since=16.12.2026 08:00:01.000\r\nRules=off\r\n",
      read));
  EXPECT_EQ(read.Written, u"16.12.2026 08:00:59.500");
  EXPECT_EQ(read.LastApply.Serial, 0);
  ASSERT_EQ(read.Registers.size(), 1u);
  EXPECT_EQ(read.Registers[0].Since, u"16.12.2026 08:00:01.000");
  int64_t ms = 0;
  // The form is judged only when a time is converted, so whoever needs a number from Written must
  // check this result and be ready for false.
  EXPECT_FALSE(StateStampMilliseconds(read.Written, ms));
}
