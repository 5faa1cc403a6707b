#include "settings/ServiceValues.h"

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"

const TServiceKey kServiceKeys[5] = {
    {settings_key::kLog, &TServiceValues::Log, nullptr, nullptr, 0},
    {settings_key::kLogFile, nullptr, &TServiceValues::LogFile, nullptr, 0},
    {settings_key::kAddFirewallRule, &TServiceValues::AddFirewallRule, nullptr, nullptr, 0},
    {settings_key::kLogMaxSizeMb, nullptr, nullptr, &TServiceValues::LogMaxSizeMB, settings_bound::kLogMaxSizeMb},
    {settings_key::kLogMaxFiles, nullptr, nullptr, &TServiceValues::LogMaxFiles, settings_bound::kLogMaxFiles},
};

const TServiceKey* FindServiceKey(std::u16string_view AKey) {
  for (const TServiceKey& key : kServiceKeys)
    if (SameTextFolded(AKey, key.Name)) return &key;
  return nullptr;
}

bool TakeServiceValue(TServiceValues& AValues, const TServiceKey& AKey, std::u16string_view AValue, bool AHasValue) {
  static const TServiceValues kDefaults;
  if (AKey.Text != nullptr) {
    if (AHasValue)
      (AValues.*AKey.Text).assign(AValue.data(), AValue.size());
    else
      AValues.*AKey.Text = kDefaults.*AKey.Text;
    return !AHasValue;
  }
  int32_t number = 0;
  const bool integer = AHasValue && TryStrToInt32(AValue, number);
  if (AKey.Flag != nullptr) {
    AValues.*AKey.Flag = integer ? number != 0 : kDefaults.*AKey.Flag;
    return !integer;
  }
  // A limit below zero means nothing: the default stands. One above the bound
  // is taken as the bound: the log stays bounded, only less than asked.
  if (!integer || number < 0) {
    AValues.*AKey.Limit = kDefaults.*AKey.Limit;
    return true;
  }
  AValues.*AKey.Limit = number > AKey.MaxLimit ? AKey.MaxLimit : number;
  return number > AKey.MaxLimit;
}
