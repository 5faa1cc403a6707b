/*
 * Counts repeats of the last error code until the report period, a different result or Flush
 * writes them out.
 */
#include "link/RunErrorCounter.h"

#include "diagnostics/LogTexts.h"

std::vector<String> TRunErrorCounter::Result(int32_t AResult, int64_t ANowMs) {
  std::vector<String> lines;
  if (FInRun && AResult == FCode) {
    // The first error has its own line, so 5, 5, 5, 0 counts two repeats.
    ++FUnwritten;
    if (ANowMs - FLastWrittenMs >= FReportEveryMs) {
      FlushInto(lines);
      FLastWrittenMs = ANowMs;
    }
    return lines;
  }
  // Written before FCode changes, since FlushInto names the old code.
  FlushInto(lines);
  FInRun = AResult != 0;
  if (FInRun) {
    FCode = AResult;
    FLastWrittenMs = ANowMs;
    lines.push_back(log_text::kRunError + IntToString(AResult));
  }
  return lines;
}

std::vector<String> TRunErrorCounter::Flush() {
  std::vector<String> lines;
  FlushInto(lines);
  FInRun = false;
  return lines;
}

void TRunErrorCounter::FlushInto(std::vector<String>& ALines) {
  if (FUnwritten == 0) return;
  ALines.push_back(log_text::kRunError + IntToString(FCode) + log_text::kRepeated + IntToString(FUnwritten) +
                   log_text::kTimes);
  FUnwritten = 0;
}
