#include "diagnostics/untLogger.h"

#include "diagnostics/BinUtils.h"
#include "diagnostics/LogFile.h"
#include "platform/exception.h"

TLogger::TLogger(String AName) : FName(std::move(AName)) {}

// Like the log itself, a logger never reports a failure and, while the log is
// off, builds no text.
void TLogger::Info(const String& Message) const {
  try {
    TLogFile& log = GlobalLog();
    if (log.Enabled()) log.Info(FName + u" " + Message);
  } catch (...) {
  }
}

void TLogger::Debug(const String& Message) const {
  try {
    TLogFile& log = GlobalLog();
    if (log.Enabled()) log.Debug(FName + u" " + Message);
  } catch (...) {
  }
}

void TLogger::Error(const String& Message, const std::exception* Err) const {
  try {
    TLogFile& log = GlobalLog();
    if (!log.Enabled()) return;
    if (Err != nullptr)
      log.Error(FName + u" " + Message + u" (" + ExceptionMessage(*Err) + u")");
    else
      log.Error(FName + u" " + Message);
  } catch (...) {
  }
}

void TLogger::WriteMethodName(const String& AMethodName) const { Debug(AMethodName); }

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

void TLogger::WriteData(const String& Prefix, const std::string& Data) const {
  constexpr size_t kBytesPerLine = 20;
  try {
    if (!GlobalLog().Enabled()) return;
    size_t start = 0;
    do {
      const std::string chunk = Data.substr(start, kBytesPerLine);
      Debug(Prefix + AsciiToString(BytesToHex(chunk)));
      start += kBytesPerLine;
    } while (start < Data.size());
  } catch (...) {
  }
}

void TLogger::WriteRxData(const std::string& Data) const { WriteData(u"<- ", Data); }

void TLogger::WriteTxData(const std::string& Data) const { WriteData(u"-> ", Data); }
