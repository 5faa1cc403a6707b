/*
 * Implements TServiceControl by handing each query and request on to the platform layer; the class
 * holds no state, so one shared constant object serves every caller.
 */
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
  platform::TProcessLiveness ProcessLiveness(uint32_t AProcessId) const override {
    return platform::ProcessLiveness(AProcessId);
  }
};

}  // namespace

const TServiceControl& SystemServiceControl() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const TSystemServiceControl kControl;
  return kControl;
}
