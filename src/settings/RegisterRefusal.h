#pragma once
// A registration refused: the Russian message, and for a value another
// register holds already, that register and the key of the value, so that a
// configuring program can name the holder.
#include "platform/exception.h"
#include "platform/text.h"
#include "settings/PPPDevice.h"

class ERegisterRefusal : public Exception {
 public:
  explicit ERegisterRefusal(String AMessage) : Exception(std::move(AMessage)) {}
  ERegisterRefusal(String AMessage, const TPPPDevice& AHolder, const char16_t* AHeldKey)
      : Exception(std::move(AMessage)), FHasHolder(true), FHolder(AHolder), FHeldKey(AHeldKey) {}

  bool HasHolder() const { return FHasHolder; }
  const TPPPDevice& Holder() const { return FHolder; }
  // The register key whose value collides; null for the COM number (the section name).
  const char16_t* HeldKey() const { return FHeldKey; }

 private:
  bool FHasHolder = false;
  TPPPDevice FHolder;
  const char16_t* FHeldKey = nullptr;
};
