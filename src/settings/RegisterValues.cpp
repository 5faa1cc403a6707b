#include "settings/RegisterValues.h"

#include <iterator>

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"

const TRegisterKey kRegisterKeys[6] = {
    {register_key::TCPPort, &TPPPDevice::TCPPort, nullptr, register_default::TCPPort, nullptr},
    {register_key::TCPPortKKT, &TPPPDevice::TCPPortKKT, nullptr, register_default::TCPPortKKT, nullptr},
    {register_key::SocksPort, &TPPPDevice::SocksPort, nullptr, register_default::SocksPort, nullptr},
    {register_key::IP, nullptr, &TPPPDevice::IP, 0, u""},
    {register_key::IPKKT, nullptr, &TPPPDevice::IPKKT, 0, u""},
    {register_key::DNS, nullptr, &TPPPDevice::DNS, 0, register_default::DNS},
};

const TRegisterKey* FindRegisterKey(std::u16string_view Key) {
  for (const TRegisterKey& key : kRegisterKeys)
    if (SameTextFolded(Key, key.Name)) return &key;
  return nullptr;
}

TRegisterKeySet KeyBit(const TRegisterKey& Key) { return static_cast<TRegisterKeySet>(1u << (&Key - kRegisterKeys)); }

const TRegisterKey* FirstMissingKey(TRegisterKeySet Seen) {
  for (const TRegisterKey& key : kRegisterKeys)
    if ((Seen & KeyBit(key)) == 0) return &key;
  return nullptr;
}

bool TakeRegisterValue(TPPPDevice& Device, const TRegisterKey& Key, std::u16string_view Value, bool HasValue) {
  if (Key.Integer != nullptr) {
    int32_t value = Key.IntegerDefault;
    const bool ok = HasValue && TryStrToInt32(Value, value);
    Device.*Key.Integer = ok ? value : Key.IntegerDefault;
    return !ok;
  }
  String& text = Device.*Key.Text;
  if (HasValue)
    text.assign(Value.data(), Value.size());
  else
    text = Key.TextDefault;
  return !HasValue;
}

String RegisterValueText(const TPPPDevice& Device, const TRegisterKey& Key) {
  return Key.Integer != nullptr ? IntToString(Device.*Key.Integer) : Device.*Key.Text;
}
