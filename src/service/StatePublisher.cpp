/*
 * Keeps the registers' states in one record in memory and has a single writer thread carry it to
 * the sink. The update methods run on their callers' threads: they take FLock, edit the record and
 * mark it changed, which wakes the writer. The writer waits for a change or the heartbeat, lets
 * the minimum gap pass, asks the liveness check, then writes a copy with the lock released.
 * Updates for a COM number not in the record are dropped, so AddRegister has to come first.
 */
#include "service/StatePublisher.h"

#include <chrono>

#include "diagnostics/LogFile.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/thread_launch.h"

namespace {

class TFileStateSink : public TStateSink {
 public:
  void Write(const String& APath, const std::string& ABytes) override { platform::ReplaceWholeFile(APath, ABytes); }
  void Remove(const String& APath) override { platform::DeleteFileAt(APath); }
};

}  // namespace

TStateSink& FileStateSink() {
  static TFileStateSink sink;
  return sink;
}

TStatePublisher::TStatePublisher(TStateSink& ASink, String APath, uint32_t AProcessId, int32_t AMinGapMs,
                                 int32_t AHeartbeatMs)
    : FSink(ASink), FPath(std::move(APath)), FMinGapMs(AMinGapMs), FHeartbeatMs(AHeartbeatMs) {
  FRecord.ProcessId = AProcessId;
  // Set before the thread exists, so no lock is needed, and the first record goes out at once
  // instead of after a heartbeat.
  FChanged = true;
  FWriter = LaunchThread([this] { WriterLoop(); });
}

TStatePublisher::~TStatePublisher() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FEnding = true;
  }
  FWake.notify_all();
  // Joined before the file is removed; a writer still running could put the file back.
  if (FWriter.joinable()) FWriter.join();
  // A stopped service publishes nothing: status asks the service manager.
  try {
    FSink.Remove(FPath);
  } catch (...) {
  }
}

// The pointer is good only while FLock is held and until Registers grows or shrinks.
TRegisterStateRecord* TStatePublisher::Find(int32_t AComNumber) {
  for (TRegisterStateRecord& r : FRecord.Registers)
    if (r.ComNumber == AComNumber) return &r;
  return nullptr;
}

void TStatePublisher::MarkChanged() {
  // A flag already set means the writer has been woken and has yet to take the change, so a second
  // wake would add nothing.
  if (FChanged) return;
  FChanged = true;
  FWake.notify_all();
}

void TStatePublisher::AddRegister(const TPPPDevice& ADevice, bool ARulesWanted) {
  std::lock_guard<std::mutex> lock(FLock);
  TRegisterStateRecord r;
  r.SetDevice(ADevice);
  r.Phase = TLinkPhase::Starting;
  r.Since = StateStampNow();
  r.Rules = ARulesWanted ? TRulesPhase::Adding : TRulesPhase::Off;
  if (TRegisterStateRecord* old = Find(ADevice.ComNumber)) {
    *old = r;
  } else {
    FRecord.Registers.push_back(r);
    // FErrorSerials runs parallel to Registers, index for index; whatever adds or erases a row
    // must do the same to both.
    FErrorSerials.push_back(0);
  }
  MarkChanged();
}

void TStatePublisher::LinkChanged(int32_t AComNumber, const TLinkState& AState) {
  const String now = StateStampNow();
  std::lock_guard<std::mutex> lock(FLock);
  TRegisterStateRecord* r = Find(AComNumber);
  if (r == nullptr) return;
  // A new error text or retry pause alone leaves Since as it was.
  if (r->Phase != AState.Phase || r->Attempts != AState.Attempts) r->Since = now;
  r->Phase = AState.Phase;
  r->Attempts = AState.Attempts;
  r->LastError = AState.LastError;
  // Rounded up, so that a pause still running does not show as 0: 1 ms gives 1, 1000 gives 1, 1001
  // gives 2.
  r->RetryInSeconds = (AState.RetryInMs + 999) / 1000;
  int64_t& stamped = FErrorSerials[static_cast<size_t>(r - FRecord.Registers.data())];
  // The serial, not the text, tells a new error: the same text under a new serial gets a new time,
  // while a repeated report of one error keeps its first.
  if (AState.ErrorSerial != stamped) {
    stamped = AState.ErrorSerial;
    r->LastErrorTime = now;
  }
  MarkChanged();
}

void TStatePublisher::RulesChanged(int32_t AComNumber, TRulesPhase APhase, const String& AError) {
  std::lock_guard<std::mutex> lock(FLock);
  TRegisterStateRecord* r = Find(AComNumber);
  if (r == nullptr) return;
  r->Rules = APhase;
  r->RulesError = AError;
  MarkChanged();
}

void TStatePublisher::LinkFailedToStart(int32_t AComNumber, const String& AError) {
  const String now = StateStampNow();
  std::lock_guard<std::mutex> lock(FLock);
  TRegisterStateRecord* r = Find(AComNumber);
  if (r == nullptr) return;
  r->Phase = TLinkPhase::Stopped;
  r->Since = now;
  r->RetryInSeconds = 0;
  r->LastError = AError;
  r->LastErrorTime = now;
  MarkChanged();
}

void TStatePublisher::LinkEnded(int32_t AComNumber, bool AGivenUp) {
  const String now = StateStampNow();
  std::lock_guard<std::mutex> lock(FLock);
  TRegisterStateRecord* r = Find(AComNumber);
  if (r == nullptr) return;
  r->Phase = AGivenUp ? TLinkPhase::GivenUp : TLinkPhase::Stopped;
  r->Since = now;
  r->RetryInSeconds = 0;
  MarkChanged();
}

void TStatePublisher::RemoveRegister(int32_t AComNumber) {
  std::lock_guard<std::mutex> lock(FLock);
  for (size_t i = 0; i < FRecord.Registers.size(); ++i)
    if (FRecord.Registers[i].ComNumber == AComNumber) {
      FRecord.Registers.erase(FRecord.Registers.begin() + static_cast<std::ptrdiff_t>(i));
      FErrorSerials.erase(FErrorSerials.begin() + static_cast<std::ptrdiff_t>(i));
      MarkChanged();
      return;
    }
}

void TStatePublisher::SettingsApplied(TApplyOutcome AOutcome) {
  const String now = StateStampNow();
  std::lock_guard<std::mutex> lock(FLock);
  // A refused file was not applied: Applied keeps the last time one was.
  if (AOutcome.Refused.empty()) FRecord.Applied = now;
  // Overwrites whatever serial the caller passed; refused files count too, so after serial 4 a
  // refusal becomes 5 while Applied stays put.
  AOutcome.Serial = FRecord.LastApply.Serial + 1;
  FRecord.LastApply = std::move(AOutcome);
  MarkChanged();
}

TServiceStateRecord TStatePublisher::Snapshot() {
  std::lock_guard<std::mutex> lock(FLock);
  return FRecord;
}

void TStatePublisher::WriterLoop() {
  using TClock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(FLock);
  // Set one gap back, so the first write need not wait.
  TClock::time_point lastWrite = TClock::now() - std::chrono::milliseconds(FMinGapMs);
  while (!FEnding) {
    const TClock::time_point heartbeat = lastWrite + std::chrono::milliseconds(FHeartbeatMs);
    // Returns at the heartbeat even when nothing changed, which keeps the record fresh.
    FWake.wait_until(lock, heartbeat, [this] { return FChanged || FEnding; });
    if (FEnding) break;
    // Changes that come close together are written together.
    FWake.wait_until(lock, lastWrite + std::chrono::milliseconds(FMinGapMs), [this] { return FEnding; });
    if (FEnding) break;
    // Cleared before the lock is released: a change made during the write sets it again and gets a
    // write of its own.
    FChanged = false;
    lock.unlock();
    WriteNow();
    lastWrite = TClock::now();
    lock.lock();
  }
}

void TStatePublisher::SetLiveness(std::function<String()> AStuck) {
  std::lock_guard<std::mutex> lock(FLock);
  FStuck = std::move(AStuck);
}

void TStatePublisher::WriteNow() {
  std::function<String()> stuck;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Copied out so that the check runs without FLock; it may take its time without holding up the
    // link threads.
    stuck = FStuck;
  }
  const String why = stuck ? stuck() : String();
  if (!why.empty()) {
    // A fresh record would vouch for a service that is not answering; said
    // once, and "written again" once it answers.
    if (!FStuckTold) GlobalLog().Debug(u"State file " + FPath + u" not refreshed: " + why);
    FStuckTold = true;
    // Kept as the last error, so the next successful write, whose error is empty, differs from it
    // and logs "written again".
    FLastWriteError = why;
    return;
  }
  FStuckTold = false;
  TServiceStateRecord record = Snapshot();
  record.Written = StateStampNow();
  String error;
  try {
    FSink.Write(FPath, WriteStateRecord(record));
  } catch (const std::exception& e) {
    error = ExceptionMessage(e);
  }
  // A write that keeps failing is logged once, and once more when it works again.
  if (error == FLastWriteError) return;
  if (error.empty())
    GlobalLog().Debug(u"State file " + FPath + u" written again");
  else
    GlobalLog().Debug(u"State file " + FPath + u" not written: " + error);
  FLastWriteError = error;
}
