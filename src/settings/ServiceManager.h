#pragma once
// The executable path of an installed service, read from the service manager,
// and the removal of one pair of enclosing quotes.
#include "platform/service_query.h"
#include "platform/text.h"

// Our small interface over the service manager: one question, the executable
// recorded for a service name. Tests give their own answers.
class TServiceControlManager {
 public:
  virtual ~TServiceControlManager() = default;
  // Never raises; failure shows in the status.
  virtual platform::TServiceQueryResult QueryBinaryPath(const String& AServiceName) const = 0;
};

// The system's own service manager (none on POSIX: every query is Unavailable).
const TServiceControlManager& SystemServiceControlManager();

// The executable path recorded for that service on the local machine without
// enclosing double quotes, or an empty text on any failure. Never raises.
String GetServiceBinaryPath(const String& AServiceName);
String GetServiceBinaryPath(const String& AServiceName, const TServiceControlManager& AManager);

// AText without its first and last character when both equal AQuote (a text
// of one character); otherwise AText unchanged. Only one pair is removed.
String Dequote(const String& AText, const String& AQuote);
