#include "CfgServiceControl.h"

namespace {

class TSystemServiceControl : public TServiceControl {
 public:
  platform::TServiceStateResult QueryState(const String& AServiceName) const override {
    return platform::QueryServiceState(AServiceName);
  }
  platform::TServiceControlResult SendParamChange(const String& AServiceName) const override {
    return platform::SendParamChange(AServiceName);
  }
};

}  // namespace

const TServiceControl& SystemServiceControl() {
  static const TSystemServiceControl kControl;
  return kControl;
}
