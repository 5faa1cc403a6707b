#pragma once
// A named front end to the process log: every message goes out as the name,
// one blank and the message.
#include <exception>
#include <string>

#include "diagnostics/LogFile.h"
#include "diagnostics/LogVariant.h"
#include "platform/text.h"

class TLogger {
 public:
  explicit TLogger(String AName);

  // Inline, as the log's own level methods: while the log is off a message
  // costs a look at the log and makes no text.
  void Info(const String& AMessage) const { Line(TLogLevel::Info, AMessage); }
  void Debug(const String& AMessage) const { Line(TLogLevel::Debug, AMessage); }
  // With Err: name, message, " (" + Err's message + ")".
  void Error(const String& AMessage, const std::exception* AErr = nullptr) const {
    Line(TLogLevel::Error, AMessage, AErr);
  }

  // Debug of the method name.
  void WriteMethodName(const String& AMethodName) const { Debug(AMethodName); }
  // Debug of "name: value" with the value's plain text, unquoted; null gives
  // empty text.
  void WriteMethodValue(const String& AMethodName, const TVariant& AValue) const;
  // Info of 60 dashes.
  void WriteSeparator() const;
  // Hex dump of the bytes in Debug lines of 20 bytes, each after Prefix; no
  // bytes give one line with the prefix alone.
  void WriteData(const String& APrefix, const std::string& AData) const;
  void WriteRxData(const std::string& AData) const;  // "<- ": bytes received
  void WriteTxData(const std::string& AData) const;  // "-> ": bytes sent

 private:
  // Like the log itself, a logger never reports a failure: not even the first
  // GlobalLog call's, which makes the log.
  static bool LogEnabled() noexcept {
    try {
      return GlobalLog().Enabled();
    } catch (...) {
      return false;
    }
  }
  // The one home of the level methods: the test inline, the text made and
  // written out of line.
  void Line(TLogLevel ALevel, const String& AMessage, const std::exception* AErr = nullptr) const {
    if (LogEnabled()) WriteLine(ALevel, AMessage, AErr);
  }
  void WriteLine(TLogLevel ALevel, const String& AMessage, const std::exception* AErr) const noexcept;

  String FName;
};
