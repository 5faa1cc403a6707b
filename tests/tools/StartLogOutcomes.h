#pragma once
// The outcomes of a last start in start order, as one line the tests compare:
// "COM3=started COM4=refused".
#include <string>

#include "StartLog.h"

inline std::string Outcomes(const TLastStart& AS) {
  static const char* const kNames[] = {"starting", "started", "refused", "run-errors", "stopped"};
  std::string out;
  for (const TRegisterStart& r : AS.Registers) {
    if (!out.empty()) out += ' ';
    out += "COM" + std::to_string(r.ComNumber) + "=" + kNames[static_cast<int>(r.Outcome)];
  }
  return out;
}
