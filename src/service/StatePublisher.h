#pragma once
// Publishes each register's state for tovrikcfg status and monitoring: a
// small file beside the executable, rewritten whole (temp + replace) on a
// thread of its own, at most once a second when something changed and once a
// minute at least, so that a reader can tell a live record from a stale one.
// Updates come from the link threads and only mark the table: no file work
// and no log line on their path.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkState.h"
#include "settings/LinkStateRecord.h"
#include "settings/PPPDevice.h"

// Where the record goes; the service writes a file, tests keep it in memory.
class TStateSink {
 public:
  virtual ~TStateSink() = default;
  // Raises on failure; the publisher tries again at its next write.
  virtual void Write(const String& APath, const std::string& ABytes) = 0;
  virtual void Remove(const String& APath) = 0;
};

// The file sink: ReplaceWholeFile and DeleteFileAt.
TStateSink& FileStateSink();

class TStatePublisher {
 public:
  // AMinGapMs between writes, at least one every AHeartbeatMs (tests shorten both).
  TStatePublisher(TStateSink& ASink, String APath, uint32_t AProcessId, int32_t AMinGapMs = 1000,
                  int32_t AHeartbeatMs = 60000);
  // Ends the writing and removes the file.
  ~TStatePublisher();
  TStatePublisher(const TStatePublisher&) = delete;
  TStatePublisher& operator=(const TStatePublisher&) = delete;

  // A register the service starts; its rules are Adding when wanted, else Off.
  void AddRegister(const TPPPDevice& ADevice, bool ARulesWanted);
  void LinkChanged(int32_t AComNumber, const TLinkState& AState);
  void RulesChanged(int32_t AComNumber, TRulesPhase APhase, const String& AError);
  // The register's worker could not be started: stopped, with the error.
  void LinkFailedToStart(int32_t AComNumber, const String& AError);
  // The register's link was stopped, or given up when it did not stop.
  void LinkEnded(int32_t AComNumber, bool AGivenUp);
  // A register the service no longer runs: its section is gone.
  void RemoveRegister(int32_t AComNumber);
  // The settings file was read and applied now (a start or a reload), or a
  // reload refused it (AOutcome.Refused); the outcome's serial is counted here.
  void SettingsApplied(TApplyOutcome AOutcome);
  // Asked before each write: while it names something stuck, nothing is
  // written and the record goes stale. Set before the first change.
  void SetLiveness(std::function<String()> AStuck);
  // The record as it would be written now (Written left empty).
  TServiceStateRecord Snapshot();

 private:
  TRegisterStateRecord* Find(int32_t AComNumber);  // under FLock
  void MarkChanged();                              // under FLock
  void WriterLoop();
  void WriteNow();

  TStateSink& FSink;
  const String FPath;
  const int32_t FMinGapMs;
  const int32_t FHeartbeatMs;
  std::mutex FLock;  // guards the fields below
  std::condition_variable FWake;
  TServiceStateRecord FRecord;
  std::vector<int64_t> FErrorSerials;  // per register: the last error already stamped
  bool FChanged = false;
  bool FEnding = false;
  String FLastWriteError;  // the writer's only
  std::function<String()> FStuck;
  bool FStuckTold = false;  // the writer's only
  std::thread FWriter;
};
