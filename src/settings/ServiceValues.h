#pragma once
// The values of the "settings" section and how a key line of it is read: the
// one rule for the service's read and the configuring program, found by the
// key's name.
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "settings/SettingsKeys.h"

// What a file gives; a file without a "settings" section gives these.
struct TServiceValues {
  bool Log = settings_default::kLog;
  String LogFile = settings_default::kLogFile;
  bool AddFirewallRule = settings_default::kAddFirewallRule;
  int32_t LogMaxSizeMB = settings_default::kLogMaxSizeMb;
  int32_t LogMaxFiles = settings_default::kLogMaxFiles;
  int32_t RetryMaxSeconds = settings_default::kRetryMaxSeconds;
  int32_t ErrorWindowSeconds = settings_default::kErrorWindowSeconds;
};

// A key of the "settings" section and the field it fills: a Boolean (an
// integer, zero is false), a text, or a bounded integer (a log limit, a link's
// pause: from MinLimit to MaxLimit).
struct TServiceKey {
  const char16_t* Name;
  bool TServiceValues::*Flag;
  String TServiceValues::*Text;
  int32_t TServiceValues::*Limit;
  int32_t MinLimit;  // bounded integers only
  int32_t MaxLimit;
};

// The seven keys, in the order a save writes them.
extern const TServiceKey kServiceKeys[7];

// The key named Key, letter case aside, or null.
const TServiceKey* FindServiceKey(std::u16string_view AKey);
// Puts a key line's value into Values; true when the value was not taken as
// written: the key's default (no "=", no integer, a negative bounded integer)
// or, for one below MinLimit or above MaxLimit, that bound.
bool TakeServiceValue(TServiceValues& AValues, const TServiceKey& AKey, std::u16string_view AValue, bool AHasValue);
