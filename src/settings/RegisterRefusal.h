#pragma once
// A registration refused: the Russian message, and for a value another
// register holds already, that register and the key of the value, so that a
// configuring program can name the holder.
#include "platform/exception.h"
#include "platform/text.h"
#include "settings/PPPDevice.h"

class ERegisterRefusal : public Exception {
 public:
  explicit ERegisterRefusal(String Message) : Exception(std::move(Message)) {}
  ERegisterRefusal(String Message, const TPPPDevice& Holder, const char16_t* HeldKey)
      : Exception(std::move(Message)), FHasHolder(true), FHolder(Holder), FHeldKey(HeldKey) {}

  bool HasHolder() const { return FHasHolder; }
  const TPPPDevice& Holder() const { return FHolder; }
  // The register key whose value collides; null for the COM number (the section name).
  const char16_t* HeldKey() const { return FHeldKey; }

 private:
  bool FHasHolder = false;
  TPPPDevice FHolder;
  const char16_t* FHeldKey = nullptr;
};
