#pragma once
// tovrikcfg status as text: the service, its files, each register's state as
// the service publishes it, what the log adds, and a verdict line that says why
// the exit status is what it is.
#include "StatusFacts.h"
#include "platform/service_recovery.h"

String StatusText(const TStatusFacts& AFacts);
// What the service manager does when the service fails, in one line's words.
String RecoveryText(const platform::TServiceRecoveryResult& ARecovery);
