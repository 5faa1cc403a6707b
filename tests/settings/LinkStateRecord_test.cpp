// The state record the service publishes and tovrikcfg reads back.
#include <gtest/gtest.h>

#include "settings/LinkStateRecord.h"

namespace {

TServiceStateRecord TwoRegisters() {
  TServiceStateRecord record;
  record.ProcessId = 4242;
  record.Written = u"17.12.2026 23:45:01.123";
  record.Applied = u"17.12.2026 23:40:00.500";
  TRegisterStateRecord up;
  up.ComNumber = 3;
  up.TCPPort = 7001;
  up.TCPPortKKT = 7101;
  up.SocksPort = 7201;
  up.IP = u"10.1.3.1";
  up.IPKKT = u"10.1.3.2";
  up.DNS = u"8.8.8.8";
  up.Phase = TLinkPhase::Running;
  up.Since = u"17.12.2026 23:40:00.000";
  up.Attempts = 2;
  up.LastError = u"initialization refused";
  up.LastErrorTime = u"17.12.2026 23:39:55.000";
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
  ASSERT_TRUE(ReadStateRecord(WriteStateRecord(written), read));
  EXPECT_EQ(read.ProcessId, 4242u);
  EXPECT_EQ(read.Written, written.Written);
  EXPECT_EQ(read.Applied, written.Applied);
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
  written.Registers[0].LastError = u"run error\r\n[COM9]\r\nComNumber=9";
  written.Registers[1].RulesError = u"exit code 1\nRules=in place";
  TServiceStateRecord read;
  ASSERT_TRUE(ReadStateRecord(WriteStateRecord(written), read));
  ASSERT_EQ(read.Registers.size(), 2u);
  EXPECT_EQ(read.Registers[0].LastError, u"run error  [COM9]  ComNumber=9");
  EXPECT_EQ(read.Registers[0].Rules, TRulesPhase::InPlace);
  EXPECT_EQ(read.Registers[1].Rules, TRulesPhase::Failed);
}

TEST(LinkStateRecord, EveryPhaseHasAWordThatReadsBack) {
  for (TLinkPhase p : {TLinkPhase::Starting, TLinkPhase::Running, TLinkPhase::Failing, TLinkPhase::Retrying,
                       TLinkPhase::Stopped, TLinkPhase::GivenUp}) {
    TLinkPhase back = TLinkPhase::Starting;
    EXPECT_TRUE(LinkPhaseFromName(LinkPhaseName(p), back));
    EXPECT_EQ(back, p);
  }
  for (TRulesPhase p : {TRulesPhase::Off, TRulesPhase::Adding, TRulesPhase::InPlace, TRulesPhase::Failed}) {
    TRulesPhase back = TRulesPhase::Off;
    EXPECT_TRUE(RulesPhaseFromName(RulesPhaseName(p), back));
    EXPECT_EQ(back, p);
  }
}

TEST(LinkStateRecord, NotARecordIsRefusedAndUnknownWordsAreNotUp) {
  TServiceStateRecord read;
  for (const char* bytes : {"", "[service]\r\nWritten=x\r\n", "[service]\r\nProcessId=0\r\n", "garbage"})
    EXPECT_FALSE(ReadStateRecord(bytes, read)) << bytes;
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
