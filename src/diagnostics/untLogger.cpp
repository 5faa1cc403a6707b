#include "diagnostics/untLogger.h"

#include "diagnostics/LogFile.h"
#include "platform/exception.h"

TLogger::TLogger(String AName) : FName(std::move(AName)) {}

// Like the log itself, a logger never reports a failure.
void TLogger::Info(const String& Message) const {
  try {
    GlobalLog().Info(FName + u" " + Message);
  } catch (...) {
  }
}

void TLogger::Debug(const String& Message) const {
  try {
    GlobalLog().Debug(FName + u" " + Message);
  } catch (...) {
  }
}

void TLogger::Error(const String& Message, const std::exception* Err) const {
  try {
    if (Err != nullptr)
      GlobalLog().Error(FName + u" " + Message + u" (" + ExceptionMessage(*Err) + u")");
    else
      GlobalLog().Error(FName + u" " + Message);
  } catch (...) {
  }
}
