#include "StatusRows.h"

#include "LogTime.h"

bool Known(const TStatusFacts& S) { return S.Service.Status == platform::ServiceQueryStatus::Found; }

bool ServiceStarting(const TStatusFacts& S) {
  return Known(S) && S.Service.State == platform::ServiceRunState::StartPending;
}

bool BannerNotYetWritten(const TStatusFacts& S) {
  return ServiceStarting(S) && (!S.LastStart.Found || S.LastStart.StopBanner);
}

std::vector<TStatusRow> StatusRows(const TStatusFacts& S) {
  std::vector<TStatusRow> rows;
  const bool earlierRun = BannerNotYetWritten(S);
  // Start lines missing from a start that no stop banner ended: the service
  // is still at them, unless it is known to run (the register came later).
  const bool startUnderWay = ServiceStarting(S) || (!Known(S) && S.LastStart.Found && !S.LastStart.StopBanner);
  for (const TPPPDevice& d : S.Devices) {
    TStatusRow row;
    row.ComNumber = d.ComNumber;
    row.Device = &d;
    if (!earlierRun)
      for (const TRegisterStart& r : S.LastStart.Registers)
        if (r.ComNumber == d.ComNumber) row.Start = &r;
    row.Starting = row.Start == nullptr ? startUnderWay : row.Start->Outcome == TLinkOutcome::Starting;
    rows.push_back(row);
  }
  if (earlierRun) return rows;
  for (const TRegisterStart& r : S.LastStart.Registers) {
    bool listed = false;
    for (const TStatusRow& row : rows) listed = listed || row.ComNumber == r.ComNumber;
    if (!listed) {
      TStatusRow row;
      row.ComNumber = r.ComNumber;
      row.Start = &r;
      row.Starting = r.Outcome == TLinkOutcome::Starting;
      rows.push_back(row);
    }
  }
  return rows;
}

// A stamp that cannot be read, or one ahead of the clock, is taken as recent.
bool RunErrorsForgiven(const TRegisterStart& R, const platform::LocalTime& Now) {
  int64_t last = 0;
  return LogTimeMilliseconds(R.LastRunErrorTime, last) && LocalTimeMilliseconds(Now) - last > kRunErrorForgivenAfterMs;
}

bool RowUp(const TStatusRow& Row, const TStatusFacts& S) {
  if (Row.Start == nullptr) return false;
  return Row.Start->Outcome == TLinkOutcome::Started ||
         (Row.Start->Outcome == TLinkOutcome::RunErrors && RunErrorsForgiven(*Row.Start, S.Now));
}

bool AllUp(const TStatusFacts& S) {
  if (!Known(S) || S.Service.State != platform::ServiceRunState::Running) return false;
  if (!S.SettingsError.empty() || !S.Log || !S.LogRead || !S.LastStart.Found || S.LastStart.StopBanner) return false;
  if (!S.LastStart.LibraryErrors.empty() || !S.Skipped.empty()) return false;
  for (const TStatusRow& row : StatusRows(S))
    if (!RowUp(row, S)) return false;
  return true;
}
