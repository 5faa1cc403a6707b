#pragma once
// One register as the running service holds it: its record, its link worker
// and what its firewall rules are. It alone works out the register's health
// (the link's phase and the rules' phase, the outage and its cause) and tells
// both the state record and the event log, so that the two never disagree.
//
// The link's thread and the firewall keeper's tell it their changes through a
// shared core; once the register has ended the core is detached and a late
// word from either is dropped, so no thread ever reaches a freed object.
#include <cstdint>
#include <functional>
#include <memory>

#include "link/LinkState.h"
#include "service/FirewallKeeper.h"
#include "service/ServiceHost.h"
#include "service/StatePublisher.h"
#include "settings/PPPDevice.h"

// Writes one event-log entry: the text, its type, its event ID.
using TEventTeller = std::function<void(const String& AText, uint16_t AType, uint32_t AEventID)>;

class TRegisterRun {
 public:
  // Records the register in AState: Starting, its rules Adding when wanted, else Off.
  TRegisterRun(const TPPPDevice& ADevice, bool ARulesWanted, TStatePublisher& AState, TEventTeller ATell);
  // The register must have ended (End); a core still attached is detached.
  ~TRegisterRun();
  TRegisterRun(const TRegisterRun&) = delete;
  TRegisterRun& operator=(const TRegisterRun&) = delete;

  const TPPPDevice& Device() const { return FDevice; }
  // Creates and starts the worker; raises what its start raised, and the
  // register then stays without a link (Running false) until it is started again.
  void Start(TWorkerFactory& AWorkers);
  // Its worker was started without an error.
  bool Running() const { return FRunning; }
  // What the firewall keeper tells of this register's rules.
  TRulesListener RulesListener();
  // AddFirewallRule changed while the register runs on: Off, or Adding until the keeper tells.
  void RulesWanted(bool AWanted);
  // The worker, handed over for a stop; null when none was started.
  std::unique_ptr<TLinkWorker> TakeWorker();
  // Why a register ends, for the entry that closes an outage told.
  enum class TEnd { Stopped, Removed, Restarted };
  // The link ended (AGivenUp: it did not stop and was left alone). The record
  // stays (Stopped or GivenUp) unless the register was removed; an outage
  // told is closed in the event log. Nothing of the register is told after.
  void End(TEnd AWhy, bool AGivenUp);

 private:
  struct TCore;
  TPPPDevice FDevice;
  std::shared_ptr<TCore> FCore;
  std::unique_ptr<TLinkWorker> FWorker;
  bool FRunning = false;
};
