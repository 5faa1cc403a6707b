#pragma once
// A named front end to the process log: every message goes out as the name,
// one blank and the message.
#include <exception>

#include "platform/text.h"

class TLogger {
 public:
  explicit TLogger(String AName);
  const String& Name() const { return FName; }

  void Info(const String& Message) const;
  void Debug(const String& Message) const;
  // With Err: name, message, " (" + Err's message + ")".
  void Error(const String& Message, const std::exception* Err = nullptr) const;

 private:
  String FName;
};
