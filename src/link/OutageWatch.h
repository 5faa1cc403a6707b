#pragma once
// One register's outage, as the event log tells it: a warning once the link
// has been down for a while, and a word when it runs again after that; at
// most one of each per outage, however long it lasts and however many
// attempts it takes. Times are milliseconds of any steady clock.
#include <cstdint>

#include "platform/text.h"

class TOutageWatch {
 public:
  explicit TOutageWatch(int64_t AReportAfterMs) : FReportAfterMs(AReportAfterMs) {}
  // The link is down since ASinceMs, for ACause; an outage under way keeps its
  // start and takes the newer cause.
  void Down(const String& ACause, int64_t ASinceMs);
  // The link runs: true when its outage had been reported, so that its end is due.
  bool Up();
  // True, with the cause, once when the outage has lasted AReportAfterMs.
  bool DownDue(int64_t ANowMs, String& ACause);
  // The outage was reported and has not ended: its cause.
  bool Reported(String& ACause) const {
    ACause = FCause;
    return FDown && FReported;
  }
  // How long until a report is due; -1 when none is pending.
  int64_t MsUntilDue(int64_t ANowMs) const;

 private:
  int64_t FReportAfterMs;
  bool FDown = false;
  bool FReported = false;
  int64_t FSinceMs = 0;
  String FCause;
};
