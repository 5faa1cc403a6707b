#include "StatusRows.h"

#include "LogTime.h"

bool ServiceKnown(const TStatusFacts& AFacts) { return AFacts.Service.Status == platform::TServiceQueryStatus::Found; }

bool ServiceStarting(const TStatusFacts& AFacts) {
  return ServiceKnown(AFacts) && AFacts.Service.State == platform::TServiceRunState::StartPending;
}

bool BannerNotYetWritten(const TStatusFacts& AFacts) {
  return ServiceStarting(AFacts) && (!AFacts.LastStart.Found || AFacts.LastStart.StopBanner);
}

std::vector<TStatusRow> StatusRows(const TStatusFacts& AFacts) {
  std::vector<TStatusRow> rows;
  const bool earlierRun = BannerNotYetWritten(AFacts);
  // Start lines missing from a start that no stop banner ended: the service
  // is still at them, unless it is known to run (the register came later).
  const bool startUnderWay =
      ServiceStarting(AFacts) || (!ServiceKnown(AFacts) && AFacts.LastStart.Found && !AFacts.LastStart.StopBanner);
  for (const TPPPDevice& d : AFacts.Devices) {
    TStatusRow row;
    row.ComNumber = d.ComNumber;
    row.Device = &d;
    if (!earlierRun)
      for (const TRegisterStart& r : AFacts.LastStart.Registers)
        if (r.ComNumber == d.ComNumber) row.Start = &r;
    row.Starting = row.Start == nullptr ? startUnderWay : row.Start->Outcome == TLinkOutcome::Starting;
    rows.push_back(row);
  }
  if (earlierRun) return rows;
  for (const TRegisterStart& r : AFacts.LastStart.Registers) {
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
bool RunErrorsForgiven(const TRegisterStart& AStart, const platform::TLocalTime& ANow) {
  int64_t last = 0;
  return LogTimeMilliseconds(AStart.LastRunErrorTime, last) &&
         LocalTimeMilliseconds(ANow) - last > kRunErrorForgivenAfterMs;
}

bool RowUp(const TStatusRow& ARow, const TStatusFacts& AFacts) {
  if (ARow.Start == nullptr) return false;
  return ARow.Start->Outcome == TLinkOutcome::Started ||
         (ARow.Start->Outcome == TLinkOutcome::RunErrors && RunErrorsForgiven(*ARow.Start, AFacts.Now));
}

bool NoRegisterConfigured(const TStatusFacts& AFacts) {
  if (!AFacts.Devices.empty() || !AFacts.Skipped.empty() || !AFacts.SettingsError.empty()) return false;
  for (const TStatusRow& row : StatusRows(AFacts))
    if (row.Start != nullptr) return false;
  return true;
}

bool AllUp(const TStatusFacts& AFacts) {
  if (!ServiceKnown(AFacts) || AFacts.Service.State != platform::TServiceRunState::Running) return false;
  // A fresh install runs nothing until a register is added: not a working link.
  if (NoRegisterConfigured(AFacts)) return false;
  if (!AFacts.SettingsError.empty() || !AFacts.Log || !AFacts.LogRead || !AFacts.LastStart.Found ||
      AFacts.LastStart.StopBanner)
    return false;
  if (!AFacts.LastStart.LibraryErrors.empty() || !AFacts.Skipped.empty()) return false;
  for (const TStatusRow& row : StatusRows(AFacts))
    if (!RowUp(row, AFacts)) return false;
  return true;
}
