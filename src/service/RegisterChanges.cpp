/*
 * Compares two register lists by COM number in two passes: the running list yields the registers
 * gone, the wanted list yields the added, changed and kept.
 */
#include "service/RegisterChanges.h"

namespace {

const TPPPDevice* FindCom(const std::vector<TPPPDevice>& ADevices, int32_t AComNumber) {
  for (const TPPPDevice& d : ADevices)
    if (d.ComNumber == AComNumber) return &d;
  return nullptr;
}

}  // namespace

TRegisterChanges CompareRegisters(const std::vector<TPPPDevice>& ARunning, const std::vector<TPPPDevice>& AWanted) {
  TRegisterChanges changes;
  for (const TPPPDevice& running : ARunning)
    if (FindCom(AWanted, running.ComNumber) == nullptr) changes.Gone.push_back(running);
  for (const TPPPDevice& wanted : AWanted) {
    // Running COM3 and COM4 against wanted COM4 and COM5 gives COM3 gone, COM5 added and COM4 kept
    // or changed.
    const TPPPDevice* running = FindCom(ARunning, wanted.ComNumber);
    if (running == nullptr)
      changes.Added.push_back(wanted);
    else if (*running == wanted)
      changes.Kept.push_back(wanted);
    else
      changes.Changed.push_back({*running, wanted});
  }
  return changes;
}
