#pragma once
// The "settings" section: the values it gives and one row per key saying how
// the key is named, what it takes when a file does not give it, its bounds,
// and how it is read, written and shown. The read, the save, the configuring
// program and the tests all go through these rows: a new key is one row in
// kServiceKeys, its field here and its use.
#include <cstdint>
#include <string_view>

#include "platform/text.h"

// What a file gives; a file without a "settings" section gives every key's default.
struct TServiceValues {
  TServiceValues();
  bool Log;
  String LogFile;
  bool AddFirewallRule;
  // The log's size: at most (LogMaxFiles + 1) files of LogMaxSizeMB MiB; 0 in
  // either lets one file grow without limit.
  int32_t LogMaxSizeMB;
  int32_t LogMaxFiles;
  // A link tried again waits at most RetryMaxSeconds between its attempts, and
  // a context whose runs return only errors for ErrorWindowSeconds is made again.
  int32_t RetryMaxSeconds;
  int32_t ErrorWindowSeconds;

  bool operator==(const TServiceValues& AO) const;
  bool operator!=(const TServiceValues& AO) const { return !(*this == AO); }
};

// How a key's text becomes its value: a Boolean (an integer, zero is false,
// written 0 or 1), a text as it stands, or a bounded integer (from MinLimit to
// MaxLimit; one below zero means nothing and the default stands).
enum class TServiceKeyKind : uint8_t { Flag, Text, Limit };

struct TServiceKey {
  const char16_t* Name;
  TServiceKeyKind Kind;
  bool TServiceValues::*Flag;
  String TServiceValues::*Text;
  int32_t TServiceValues::*Limit;
  int32_t Default;  // Flag: 0 or 1; Limit: the number
  const char16_t* TextDefault;
  int32_t MinLimit;  // Limit only
  int32_t MaxLimit;
};

constexpr TServiceKey FlagKey(const char16_t* AName, bool TServiceValues::*AField, bool ADefault) {
  return {AName, TServiceKeyKind::Flag, AField, nullptr, nullptr, ADefault ? 1 : 0, nullptr, 0, 1};
}
constexpr TServiceKey TextKey(const char16_t* AName, String TServiceValues::*AField, const char16_t* ADefault) {
  return {AName, TServiceKeyKind::Text, nullptr, AField, nullptr, 0, ADefault, 0, 0};
}
constexpr TServiceKey LimitKey(const char16_t* AName, int32_t TServiceValues::*AField, int32_t ADefault,
                               int32_t AMinLimit, int32_t AMaxLimit) {
  return {AName, TServiceKeyKind::Limit, nullptr, nullptr, AField, ADefault, nullptr, AMinLimit, AMaxLimit};
}

namespace settings_key {
inline constexpr char16_t kSection[] = u"settings";
inline constexpr TServiceKey kLog = FlagKey(u"Log", &TServiceValues::Log, false);
inline constexpr TServiceKey kLogFile = TextKey(u"LogFile", &TServiceValues::LogFile, u"tovrikservice.log");
inline constexpr TServiceKey kAddFirewallRule = FlagKey(u"AddFirewallRule", &TServiceValues::AddFirewallRule, true);
// 1 GiB a file and 99 older files keep a mistyped value from filling the disk
// or making every rotation walk millions of names.
inline constexpr TServiceKey kLogMaxSizeMb = LimitKey(u"LogMaxSizeMB", &TServiceValues::LogMaxSizeMB, 10, 0, 1024);
inline constexpr TServiceKey kLogMaxFiles = LimitKey(u"LogMaxFiles", &TServiceValues::LogMaxFiles, 5, 0, 99);
// The waits start at 5 s, so a smaller cap means nothing, and an hour keeps a
// link from being left alone for longer; a window of a few seconds would make
// a context again for every passing hiccup of its port.
inline constexpr TServiceKey kRetryMaxSeconds =
    LimitKey(u"RetryMaxSeconds", &TServiceValues::RetryMaxSeconds, 60, 5, 3600);
inline constexpr TServiceKey kErrorWindowSeconds =
    LimitKey(u"ErrorWindowSeconds", &TServiceValues::ErrorWindowSeconds, 60, 10, 3600);
}  // namespace settings_key

// Every key, in the order a save writes them and a list shows them.
inline constexpr TServiceKey kServiceKeys[] = {
    settings_key::kLog,
    settings_key::kLogFile,
    settings_key::kAddFirewallRule,
    settings_key::kLogMaxSizeMb,
    settings_key::kLogMaxFiles,
    settings_key::kRetryMaxSeconds,
    settings_key::kErrorWindowSeconds,
};

// The key named Key, letter case aside, or null.
const TServiceKey* FindServiceKey(std::u16string_view AKey);
// Puts a key line's value into Values; true when the value was not taken as
// written: the key's default (no "=", no integer, a negative bounded integer)
// or, for one below MinLimit or above MaxLimit, that bound.
bool TakeServiceValue(TServiceValues& AValues, const TServiceKey& AKey, std::u16string_view AValue, bool AHasValue);
// The key's value as a save writes it and a list shows it.
String ServiceValueText(const TServiceValues& AValues, const TServiceKey& AKey);
