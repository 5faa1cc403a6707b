#pragma once
// How a key line of a register section enters the record: the one rule for
// every read of a register (the service's streaming read, ReadFromSection and
// the configuring program), found by the key's name.
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "settings/PPPDevice.h"

// A register key: its name, the field it fills and the value taken when the
// line has no "=" or its text is no integer.
struct TRegisterKey {
  const char16_t* Name;
  int32_t TPPPDevice::*Integer;  // null for a text key
  String TPPPDevice::*Text;      // null for an integer key
  int32_t IntegerDefault;
  const char16_t* TextDefault;
};

// A set of register keys, one bit per key of kRegisterKeys.
using TRegisterKeySet = uint8_t;

// The six keys, in the order a read checks that they are present.
extern const TRegisterKey kRegisterKeys[6];

// The register key named Key, letter case aside, or null.
const TRegisterKey* FindRegisterKey(std::u16string_view AKey);
TRegisterKeySet KeyBit(const TRegisterKey& AKey);
// The first register key not in Seen, or null when all six are.
const TRegisterKey* FirstMissingKey(TRegisterKeySet ASeen);

// Puts a key line's value into the record; true when the key's default was taken.
bool TakeRegisterValue(TPPPDevice& ADevice, const TRegisterKey& AKey, std::u16string_view AValue, bool AHasValue);
// The field's value as a save writes it.
String RegisterValueText(const TPPPDevice& ADevice, const TRegisterKey& AKey);
