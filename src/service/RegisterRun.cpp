#include "service/RegisterRun.h"

#include <mutex>

#include "identity/ServiceIdentity.h"
#include "link/LinkPauses.h"
#include "platform/event_type.h"
#include "platform/exception.h"

struct TRegisterRun::TCore {
  std::mutex Lock;         // guards the fields below
  TStatePublisher* State;  // null once the register has ended
  TEventTeller Tell;
  int32_t ComNumber;
  bool LinkDown = false;
  bool RulesDown = false;
  bool Told = false;  // an outage was told and its end not yet

  String Com() const { return u"COM" + IntToString(ComNumber); }

  // The register is down while its link or its rules are; each outage is
  // told once each way, whichever of the two went first.
  void Outage(bool ARules, bool ADown, const String& ACause) {
    if (State == nullptr) return;
    (ARules ? RulesDown : LinkDown) = ADown;
    if (ADown == Told) return;
    if (!ADown && (LinkDown || RulesDown)) return;
    Told = ADown;
    const int32_t seconds = (GetLinkPauses().OutageReportMs + 999) / 1000;
    if (ADown)
      Say(u"Связь с кассой на " + Com() + u" не работает " + IntToString(seconds) + u" с: " + ACause,
          event_type::kWarning, service_identity::kLinkDownEventId);
    else
      Say(u"Связь с кассой на " + Com() + u" снова работает", event_type::kInformation,
          service_identity::kLinkUpEventId);
  }

  void Say(const String& AText, uint16_t AType, uint32_t AEventID) {
    try {
      if (Tell) Tell(AText, AType, AEventID);
    } catch (...) {
      // The link goes on whatever the event log does.
    }
  }
};

TRegisterRun::TRegisterRun(const TPPPDevice& ADevice, bool ARulesWanted, TStatePublisher& AState, TEventTeller ATell)
    : FDevice(ADevice), FCore(std::make_shared<TCore>()) {
  FCore->State = &AState;
  FCore->Tell = std::move(ATell);
  FCore->ComNumber = ADevice.ComNumber;
  AState.AddRegister(ADevice, ARulesWanted);
}

TRegisterRun::~TRegisterRun() {
  std::lock_guard<std::mutex> lock(FCore->Lock);
  FCore->State = nullptr;
  FCore->Tell = nullptr;
}

void TRegisterRun::Start(TWorkerFactory& AWorkers) {
  FRunning = false;
  FWorker = AWorkers.CreateWorker();
  std::shared_ptr<TCore> core = FCore;
  FWorker->SetOutageHandler([core](bool ADown, const String& ACause) {
    std::lock_guard<std::mutex> lock(core->Lock);
    core->Outage(false, ADown, ACause);
  });
  FWorker->SetStateHandler([core](const TLinkState& AState) {
    std::lock_guard<std::mutex> lock(core->Lock);
    if (core->State != nullptr) core->State->LinkChanged(core->ComNumber, AState);
  });
  try {
    FWorker->Start(FDevice);
  } catch (const std::exception& e) {
    // Not "starting" for ever: the record says the link is stopped, and why.
    std::lock_guard<std::mutex> lock(FCore->Lock);
    if (FCore->State != nullptr) FCore->State->LinkFailedToStart(FDevice.ComNumber, ExceptionMessage(e));
    throw;
  }
  FRunning = true;
}

TRulesListener TRegisterRun::RulesListener() {
  std::shared_ptr<TCore> core = FCore;
  TRulesListener listener;
  listener.OnRules = [core](TRulesPhase APhase, const String& AError) {
    std::lock_guard<std::mutex> lock(core->Lock);
    if (core->State != nullptr) core->State->RulesChanged(core->ComNumber, APhase, AError);
  };
  listener.OnOutage = [core](bool ADown, const String& ACause) {
    std::lock_guard<std::mutex> lock(core->Lock);
    core->Outage(true, ADown, ACause);
  };
  return listener;
}

void TRegisterRun::RulesWanted(bool AWanted) {
  std::lock_guard<std::mutex> lock(FCore->Lock);
  if (FCore->State == nullptr) return;
  FCore->State->RulesChanged(FDevice.ComNumber, AWanted ? TRulesPhase::Adding : TRulesPhase::Off, String());
  // Rules no longer wanted can no longer hold the register down.
  if (!AWanted) FCore->Outage(true, false, String());
}

std::unique_ptr<TLinkWorker> TRegisterRun::TakeWorker() {
  FRunning = false;
  return std::move(FWorker);
}

void TRegisterRun::End(TEnd AWhy, bool AGivenUp) {
  std::lock_guard<std::mutex> lock(FCore->Lock);
  if (FCore->State == nullptr) return;
  if (AWhy == TEnd::Removed)
    FCore->State->RemoveRegister(FDevice.ComNumber);
  else
    FCore->State->LinkEnded(FDevice.ComNumber, AGivenUp);
  // Monitoring that saw the outage begin must see it end, whatever ended it.
  if (FCore->Told) {
    const char16_t* why = AWhy == TEnd::Removed ? u"касса удалена из настроек"
                          : AWhy == TEnd::Restarted ? u"настройки кассы изменены, связь запускается заново"
                                                    : u"служба остановлена";
    FCore->Say(u"Связь с кассой на " + FCore->Com() + u" больше не отслеживается: " + why, event_type::kInformation,
               service_identity::kLinkEndedEventId);
  }
  FCore->State = nullptr;
  FCore->Tell = nullptr;
}
