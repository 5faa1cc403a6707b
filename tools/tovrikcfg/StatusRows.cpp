/*
 * Joins the settings, the fresh state record and the log's last start into one row per register,
 * matched by COM number, and draws the yes or no judgements from those rows and the service's
 * state. The rows hold pointers into the TStatusFacts they were made from, so the facts must
 * outlive them and their vectors must not change meanwhile. The judgements build on each other: a
 * process that has gone rules out starting, and starting decides whether the log's last start is
 * this run's.
 */
#include "StatusRows.h"

namespace {

// Its fresh record's entry and the log's last start, found by its number.
TStatusRow Row(const TStatusFacts& AFacts, int32_t AComNumber, const TPPPDevice* ADevice) {
  // Sources that have nothing for this number leave their pointers null. Neither search stops at a
  // match, so of two entries with the same number the later one counts.
  TStatusRow row;
  row.ComNumber = AComNumber;
  row.Device = ADevice;
  const std::vector<TRegisterStateRecord>& recorded = AFacts.State.Registers;
  if (AFacts.StateFresh)
    for (size_t i = 0; i < recorded.size(); ++i)
      if (recorded[i].ComNumber == AComNumber) {
        row.State = &recorded[i];
        // The times are matched to the record by index, not by number. With three records and two
        // times the third register gets null.
        row.Times = i < AFacts.Times.Registers.size() ? &AFacts.Times.Registers[i] : nullptr;
      }
  // Until this start's banner is written, LastStart tells of the run before and must not be tied
  // to the register.
  if (!BannerNotYetWritten(AFacts))
    for (const TRegisterStart& r : AFacts.LastStart.Registers)
      if (r.ComNumber == AComNumber) row.Start = &r;
  // Not in the record of a starting service: the service has not got to it yet.
  row.Starting = row.State != nullptr ? row.State->Phase == TLinkPhase::Starting : ServiceStarting(AFacts);
  return row;
}

bool Listed(const std::vector<TStatusRow>& ARows, int32_t AComNumber) {
  for (const TStatusRow& row : ARows)
    if (row.ComNumber == AComNumber) return true;
  return false;
}

std::vector<TStatusRow> SettingsRows(const TStatusFacts& AFacts) {
  std::vector<TStatusRow> rows;
  // The loop takes each device by reference, so the address kept in the row is that of the element
  // in AFacts.Devices and not of a copy.
  for (const TPPPDevice& d : AFacts.Devices) rows.push_back(Row(AFacts, d.ComNumber, &d));
  return rows;
}

}  // namespace

bool ServiceKnown(const TStatusFacts& AFacts) { return AFacts.Service.Status == platform::TServiceQueryStatus::Found; }

bool ServiceProcessGone(const TStatusFacts& AFacts) {
  // Only a definite Ended counts; with any other answer the service manager's word stands.
  return ServiceKnown(AFacts) && AFacts.ServiceProcess == platform::TProcessLiveness::Ended;
}

// A start whose process has gone will never end.
bool ServiceStarting(const TStatusFacts& AFacts) {
  return ServiceKnown(AFacts) && AFacts.Service.State == platform::TServiceRunState::StartPending &&
         !ServiceProcessGone(AFacts);
}

bool BannerNotYetWritten(const TStatusFacts& AFacts) {
  // A last start without a stop banner is taken as the current one. If the log's last start has a
  // stop banner, that run is over and the new one has not written yet.
  return ServiceStarting(AFacts) && (!AFacts.LastStart.Found || AFacts.LastStart.StopBanner);
}

// A start that a stop banner ended is an earlier run's.
bool LibraryNotLoaded(const TStatusFacts& AFacts) {
  return AFacts.LastStart.Found && !AFacts.LastStart.StopBanner && !AFacts.LastStart.LibraryErrors.empty();
}

std::vector<TStatusRow> StatusRows(const TStatusFacts& AFacts) {
  std::vector<TStatusRow> rows = SettingsRows(AFacts);
  // A record that is not fresh may name registers of an earlier run, so none are added from it.
  if (!AFacts.StateFresh) return rows;
  // Listed also sees the rows added by this loop, so a number that the record holds twice gets one
  // row.
  for (const TRegisterStateRecord& r : AFacts.State.Registers)
    if (!Listed(rows, r.ComNumber)) rows.push_back(Row(AFacts, r.ComNumber, nullptr));
  return rows;
}

std::vector<TStatusRow> LastStartRows(const TStatusFacts& AFacts) {
  std::vector<TStatusRow> rows = SettingsRows(AFacts);
  // The log still shows the earlier run, whose registers need not be those of this start.
  if (BannerNotYetWritten(AFacts)) return rows;
  for (const TRegisterStart& r : AFacts.LastStart.Registers)
    if (!Listed(rows, r.ComNumber)) rows.push_back(Row(AFacts, r.ComNumber, nullptr));
  return rows;
}

bool RowUp(const TStatusRow& ARow) { return ARow.State != nullptr && RegisterUp(*ARow.State); }

bool PendingKnown(const TStatusFacts& AFacts) {
  return AFacts.StateFresh && !AFacts.State.Applied.empty() && AFacts.SettingsError.empty() && !ServiceStarting(AFacts);
}

std::vector<int32_t> PendingRegisters(const TStatusFacts& AFacts) {
  std::vector<int32_t> pending;
  if (!PendingKnown(AFacts)) return pending;
  for (const TStatusRow& row : StatusRows(AFacts)) {
    const TRegisterStateRecord* r = row.State;
    // With COM3 and COM4 in the settings and COM4 and COM5 in the record, COM3 has no State and
    // COM5 no Device: both are pending, and COM4 only if its values differ.
    if (row.Device == nullptr || r == nullptr) {
      pending.push_back(row.ComNumber);
      continue;
    }
    if (r->Device() != *row.Device) pending.push_back(row.ComNumber);
  }
  return pending;
}

bool NoRegisterConfigured(const TStatusFacts& AFacts) {
  // StatusRows brings in the fresh record's registers, so one removed from the settings but still
  // held by the service keeps this false.
  return AFacts.SettingsError.empty() && AFacts.Skipped.empty() && StatusRows(AFacts).empty();
}

bool AllUp(const TStatusFacts& AFacts) {
  if (!ServiceKnown(AFacts) || AFacts.Service.State != platform::TServiceRunState::Running) return false;
  if (ServiceProcessGone(AFacts)) return false;
  if (!AFacts.SettingsError.empty() || AFacts.Executable.empty() || !AFacts.StateFresh) return false;
  // A fresh install runs nothing until a register is added: not a working link.
  if (NoRegisterConfigured(AFacts)) return false;
  // A skipped section spoils the result even if every register that was taken up is running.
  if (LibraryNotLoaded(AFacts) || !AFacts.Skipped.empty()) return false;
  // There is at least one row here, as the NoRegisterConfigured test above has sent away the empty
  // case, for which this loop would report success.
  for (const TStatusRow& row : StatusRows(AFacts))
    if (!RowUp(row)) return false;
  return true;
}
