#pragma once
// Errors the system raises carry the system's own message text (UTF-16).
#include <exception>
#include <string>

#include "platform/text.h"

class Exception : public std::exception {
 public:
  explicit Exception(String AMessage) : FMessage(std::move(AMessage)), FUtf8(Utf16ToUtf8(FMessage)) {}
  const String& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  String FMessage;
  std::string FUtf8;
};

// A file could not be opened, read, created or written; the text names the
// file and the system's reason.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};

// The message text of any exception: ours as it is, others from what() (UTF-8).
inline String ExceptionMessage(const std::exception& AE) {
  if (const auto* own = dynamic_cast<const Exception*>(&AE)) return own->Message();
  return Utf8ToUtf16(AE.what());
}
