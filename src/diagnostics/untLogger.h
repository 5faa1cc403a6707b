#pragma once
// A named front end to the process log: every message goes out as the name,
// one blank and the message.
#include <exception>
#include <string>

#include "diagnostics/LogVariant.h"
#include "platform/text.h"

class TLogger {
 public:
  explicit TLogger(String AName);

  void Info(const String& AMessage) const;
  void Debug(const String& AMessage) const;
  // With Err: name, message, " (" + Err's message + ")".
  void Error(const String& AMessage, const std::exception* AErr = nullptr) const;

  // Debug of the method name.
  void WriteMethodName(const String& AMethodName) const;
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
  String FName;
};
