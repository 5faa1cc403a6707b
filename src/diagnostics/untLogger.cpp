/*
 * Puts the logger's name before each message and hands it to the process log. The Write methods
 * test the log before making any text, then go through Info or Debug, which end in WriteLine.
 * Exceptions are swallowed, so logging cannot interrupt the caller's work.
 */
#include "diagnostics/untLogger.h"

#include "diagnostics/BinUtils.h"
#include "diagnostics/LogFile.h"
#include "platform/exception.h"

TLogger::TLogger(String AName) : FName(std::move(AName)) {}

// While the log is off no text is made: the level methods test it first.
void TLogger::WriteLine(TLogLevel ALevel, const String& AMessage, const std::exception* AErr) const noexcept {
  // Joining the texts can throw, and an exception leaving a noexcept method would end the process.
  try {
    if (AErr != nullptr)
      GlobalLog().Write(ALevel, FName + u" " + AMessage + u" (" + ExceptionMessage(*AErr) + u")");
    else
      GlobalLog().Write(ALevel, FName + u" " + AMessage);
  } catch (...) {
  }
}

void TLogger::WriteMethodValue(const String& AMethodName, const TVariant& AValue) const {
  try {
    if (GlobalLog().Enabled()) Debug(AMethodName + u": " + AValue.ToText());
  } catch (...) {
  }
}

void TLogger::WriteSeparator() const {
  try {
    if (GlobalLog().Enabled()) Info(String(60, u'-'));
  } catch (...) {
  }
}

void TLogger::WriteData(const String& APrefix, const std::string& AData) const {
  constexpr size_t kBytesPerLine = 20;
  try {
    if (!GlobalLog().Enabled()) return;
    size_t start = 0;
    // The test comes last so that empty data still gives one line; 45 bytes give lines of 20, 20
    // and 5.
    do {
      const std::string chunk = AData.substr(start, kBytesPerLine);
      Debug(APrefix + AsciiToString(BytesToHex(chunk)));
      start += kBytesPerLine;
    } while (start < AData.size());
  } catch (...) {
  }
}

void TLogger::WriteRxData(const std::string& AData) const { WriteData(u"<- ", AData); }

void TLogger::WriteTxData(const std::string& AData) const { WriteData(u"-> ", AData); }
