#pragma once
// Collapses a run of identical results of varnok_api_run into its first line
// and a count: a link whose every run fails writes a few lines a minute, not
// two a second, so the log keeps what the service started for longer.
#include <cstdint>
#include <vector>

#include "platform/text.h"

class TRunErrorCounter {
 public:
  // A count is written at most once per AReportEveryMs while the run goes on.
  explicit TRunErrorCounter(int64_t AReportEveryMs = 60000) : FReportEveryMs(AReportEveryMs) {}
  // The lines to log for a result of varnok_api_run returned at ANowMs (any
  // steady clock): the first error of a run of equal results, a count when it
  // is due or when the run ends, nothing for the rest.
  std::vector<String> Result(int32_t AResult, int64_t ANowMs);
  // The count still unwritten, at the end of the link.
  std::vector<String> Flush();

 private:
  void FlushInto(std::vector<String>& ALines);

  int64_t FReportEveryMs;
  bool FInRun = false;  // the last result was an error
  int32_t FCode = 0;    // that error
  int64_t FUnwritten = 0;
  int64_t FLastWrittenMs = 0;
};
