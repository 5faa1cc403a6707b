#include "settings/ServiceValues.h"

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"

const TServiceKey kServiceKeys[7] = {
    {settings_key::kLog, &TServiceValues::Log, nullptr, nullptr, 0, 0},
    {settings_key::kLogFile, nullptr, &TServiceValues::LogFile, nullptr, 0, 0},
    {settings_key::kAddFirewallRule, &TServiceValues::AddFirewallRule, nullptr, nullptr, 0, 0},
    {settings_key::kLogMaxSizeMb, nullptr, nullptr, &TServiceValues::LogMaxSizeMB, settings_least::kLogMaxSizeMb,
     settings_bound::kLogMaxSizeMb},
    {settings_key::kLogMaxFiles, nullptr, nullptr, &TServiceValues::LogMaxFiles, settings_least::kLogMaxFiles,
     settings_bound::kLogMaxFiles},
    {settings_key::kRetryMaxSeconds, nullptr, nullptr, &TServiceValues::RetryMaxSeconds,
     settings_least::kRetryMaxSeconds, settings_bound::kRetryMaxSeconds},
    {settings_key::kErrorWindowSeconds, nullptr, nullptr, &TServiceValues::ErrorWindowSeconds,
     settings_least::kErrorWindowSeconds, settings_bound::kErrorWindowSeconds},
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
  // A value below zero means nothing: the default stands. One outside the
  // bounds is taken as the nearer bound: the log stays bounded and a link's
  // pauses reasonable, only not quite as asked.
  if (!integer || number < 0) {
    AValues.*AKey.Limit = kDefaults.*AKey.Limit;
    return true;
  }
  const int32_t bounded = number < AKey.MinLimit ? AKey.MinLimit : number > AKey.MaxLimit ? AKey.MaxLimit : number;
  AValues.*AKey.Limit = bounded;
  return bounded != number;
}
