#pragma once
// The service's streaming read against the reference read of the same bytes
// (tests/settings/ReferenceRead.cpp, whole file, plain searches): service-wide
// values, registers, and with an observer every verdict and warning in order.
#include <string>

#include "platform/text.h"
#include "settings/PPPServiceSettings.h"
#include "settings/ReferenceRead.h"
#include "support/MemorySource.h"
#include "support/ReadRecorder.h"

// What differs, or "" when both reads agree. APiece: the size of the pieces
// the streaming read is handed; AObserved: with an observer.
inline std::string DifferenceFromReference(const std::string& ABytes, size_t APiece, bool AObserved) {
  TReadRecorder expected, told;
  const TReferenceRead reference = ReferenceRead(&ABytes, AObserved ? &expected : nullptr);
  TMemorySource source(ABytes, APiece);
  TPPPServiceSettings read;
  read.ReadFromSource(&source, APiece, AObserved ? &told : nullptr);
  for (const TServiceKey& key : kServiceKeys)
    if (ServiceValueText(read.Values(), key) != ServiceValueText(reference.Values, key)) return Utf16ToUtf8(key.Name);
  if (read.Devices() != reference.Devices) return "registers";
  if (told.Lines == expected.Lines) return std::string();
  std::string out = "observer calls\nexpected:";
  for (const String& line : expected.Lines) out += "\n  " + Utf16ToUtf8(line);
  out += "\nstreamed:";
  for (const String& line : told.Lines) out += "\n  " + Utf16ToUtf8(line);
  return out;
}
