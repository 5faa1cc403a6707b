/*
 * Asks a service manager for a service's recorded executable path and strips the quotes around it;
 * the overload without a manager uses the system's.
 */
#include "settings/ServiceManager.h"

namespace {

class TSystemServiceControlManager : public TServiceControlManager {
 public:
  platform::TServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    return platform::QueryServiceBinaryPath(AServiceName);
  }
};

}  // namespace

const TServiceControlManager& SystemServiceControlManager() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const TSystemServiceControlManager kManager;
  return kManager;
}

String GetServiceBinaryPath(const String& AServiceName) {
  return GetServiceBinaryPath(AServiceName, SystemServiceControlManager());
}

String GetServiceBinaryPath(const String& AServiceName, const TServiceControlManager& AManager) {
  const platform::TServiceQueryResult found = AManager.QueryBinaryPath(AServiceName);
  if (found.Status != platform::TServiceQueryStatus::Found) return String();
  // Installation records the path in double quotes when it holds a blank.
  return Dequote(found.BinaryPath, u"\"");
}

String Dequote(const String& AText, const String& AQuote) {
  // A lone quote is both first and last character; the length test leaves it as it is.
  if (AText.size() >= 2 && AQuote.size() == 1 && AText.front() == AQuote[0] && AText.back() == AQuote[0])
    return AText.substr(1, AText.size() - 2);
  return AText;
}
