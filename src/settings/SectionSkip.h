#pragma once
// Why a section of the settings file did not enter the register list: the
// record's own refusals first, then the collisions in the order of the tests.
#include "platform/text.h"

enum class TSkipReason {
  NotRegisterSection,  // the name is not "COM" followed by a number
  MissingKey,          // a register key is missing (Key)
  ComNumberUsed,       // the COM number is taken (OtherSection)
  TCPPortUsed,         // the TCP port is taken (OtherSection)
  IPUsedAsIP,          // IP equals another register's IP
  IPKKTUsedAsIPKKT,    // IPKKT equals another register's IPKKT
  IPKKTUsedAsIP,       // IPKKT equals another register's IP
  IPUsedAsIPKKT,       // IP equals another register's IPKKT
  IPEqualsIPKKT,       // the register's IP equals its own IPKKT
};

struct TSectionSkip {
  TSkipReason Reason = TSkipReason::NotRegisterSection;
  String Key;           // MissingKey: the first register key not found
  String OtherSection;  // a value already used: the section that holds it
};
