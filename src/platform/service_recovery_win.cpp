#include "platform/service_recovery.h"

#include <windows.h>

#include <vector>

#include "platform/service_handle_win.h"

namespace platform {

namespace {

TRecoveryActionType TypeOf(SC_ACTION_TYPE AType) {
  switch (AType) {
    case SC_ACTION_RESTART:
      return TRecoveryActionType::Restart;
    case SC_ACTION_REBOOT:
      return TRecoveryActionType::Reboot;
    case SC_ACTION_RUN_COMMAND:
      return TRecoveryActionType::RunCommand;
    default:
      return TRecoveryActionType::None;
  }
}

// One QueryServiceConfig2W into a buffer of the size it asks for; false when it fails.
bool QueryConfig2(SC_HANDLE AService, DWORD ALevel, std::vector<unsigned long long>& ABuffer) {
  DWORD needed = 0;
  QueryServiceConfig2W(AService, ALevel, nullptr, 0, &needed);  // only learns the size
  if (needed == 0) return false;
  // Whole 8-byte units keep the record suitably aligned.
  ABuffer.assign((needed + 7) / 8, 0);
  return QueryServiceConfig2W(AService, ALevel, reinterpret_cast<BYTE*>(ABuffer.data()),
                              static_cast<DWORD>(ABuffer.size() * 8), &needed) != 0;
}

}  // namespace

TServiceRecoveryResult QueryServiceRecovery(const String& AServiceName) {
  TServiceRecoveryResult result;
  const TOpenedService opened = OpenInstalledService(AServiceName, SERVICE_QUERY_CONFIG);
  if (!opened.Service) {
    result.Status = opened.Status;
    return result;
  }
  std::vector<unsigned long long> buffer;
  if (!QueryConfig2(opened.Service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, buffer)) {
    result.Status = StatusOfLastError();
    return result;
  }
  const auto* actions = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(buffer.data());
  result.Recovery.ResetPeriodSeconds = actions->dwResetPeriod;
  for (DWORD i = 0; i < actions->cActions && actions->lpsaActions; ++i)
    result.Recovery.Actions.push_back({TypeOf(actions->lpsaActions[i].Type), actions->lpsaActions[i].Delay});
  // Windows before Vista knows no such flag: there a failure is a crash only.
  if (QueryConfig2(opened.Service.get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, buffer))
    result.Recovery.OnNonCrashFailures =
        reinterpret_cast<const SERVICE_FAILURE_ACTIONS_FLAG*>(buffer.data())->fFailureActionsOnNonCrashFailures != 0;
  result.Status = TServiceQueryStatus::Found;
  return result;
}

}  // namespace platform
