#include "settings/ServiceValues.h"

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"

const TServiceKey kServiceKeys[5] = {
    {settings_key::Log, &TServiceValues::Log, nullptr, nullptr},
    {settings_key::LogFile, nullptr, &TServiceValues::LogFile, nullptr},
    {settings_key::AddFirewallRule, &TServiceValues::AddFirewallRule, nullptr, nullptr},
    {settings_key::LogMaxSizeMB, nullptr, nullptr, &TServiceValues::LogMaxSizeMB},
    {settings_key::LogMaxFiles, nullptr, nullptr, &TServiceValues::LogMaxFiles},
};

const TServiceKey* FindServiceKey(std::u16string_view Key) {
  for (const TServiceKey& key : kServiceKeys)
    if (SameTextFolded(Key, key.Name)) return &key;
  return nullptr;
}

bool TakeServiceValue(TServiceValues& Values, const TServiceKey& Key, std::u16string_view Value, bool HasValue) {
  static const TServiceValues defaults;
  if (Key.Text != nullptr) {
    if (HasValue)
      (Values.*Key.Text).assign(Value.data(), Value.size());
    else
      Values.*Key.Text = defaults.*Key.Text;
    return !HasValue;
  }
  int32_t number = 0;
  const bool integer = HasValue && TryStrToInt32(Value, number);
  if (Key.Flag != nullptr) {
    Values.*Key.Flag = integer ? number != 0 : defaults.*Key.Flag;
    return !integer;
  }
  // A limit below zero means nothing: the default stands.
  const bool limit = integer && number >= 0;
  Values.*Key.Limit = limit ? number : defaults.*Key.Limit;
  return !limit;
}
