/*
 * Drives every register key from one table: a key line is matched to a row by name, and the row's
 * member pointer says which field to fill or print. A row's place in the table is also its bit in
 * a key set.
 */
#include "settings/RegisterValues.h"

#include <iterator>

#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"

// Exactly one member pointer per row is set, and a null Integer marks a text key.
const TRegisterKey kRegisterKeys[6] = {
    {register_key::kTcpPort, &TPPPDevice::TCPPort, nullptr, register_default::kTcpPort, nullptr},
    {register_key::kTcpPortKkt, &TPPPDevice::TCPPortKKT, nullptr, register_default::kTcpPortKkt, nullptr},
    {register_key::kSocksPort, &TPPPDevice::SocksPort, nullptr, register_default::kSocksPort, nullptr},
    {register_key::kIp, nullptr, &TPPPDevice::IP, 0, u""},
    {register_key::kIpkkt, nullptr, &TPPPDevice::IPKKT, 0, u""},
    {register_key::kDns, nullptr, &TPPPDevice::DNS, 0, register_default::kDns},
};

const TRegisterKey* FindRegisterKey(std::u16string_view AKey) {
  for (const TRegisterKey& key : kRegisterKeys)
    if (SameTextFolded(AKey, key.Name)) return &key;
  return nullptr;
}

// Takes a row of kRegisterKeys itself, never a copy, since the address gives the bit: IP is row 3,
// so 8.
TRegisterKeySet KeyBit(const TRegisterKey& AKey) { return static_cast<TRegisterKeySet>(1u << (&AKey - kRegisterKeys)); }

const TRegisterKey* FirstMissingKey(TRegisterKeySet ASeen) {
  for (const TRegisterKey& key : kRegisterKeys)
    if ((ASeen & KeyBit(key)) == 0) return &key;
  return nullptr;
}

bool TakeRegisterValue(TPPPDevice& ADevice, const TRegisterKey& AKey, std::u16string_view AValue, bool AHasValue) {
  if (AKey.Integer != nullptr) {
    int32_t value = AKey.IntegerDefault;
    const bool ok = AHasValue && TryStrToInt32(AValue, value);
    // The default is stored again on failure, whatever the conversion left in value: "TCPPort=abc"
    // gives 7777 and returns true.
    ADevice.*AKey.Integer = ok ? value : AKey.IntegerDefault;
    return !ok;
  }
  String& text = ADevice.*AKey.Text;
  if (AHasValue)
    text.assign(AValue.data(), AValue.size());
  else
    text = AKey.TextDefault;
  // "DNS=" has a value, the empty text, which is kept and not counted as a default.
  return !AHasValue;
}

String RegisterValueText(const TPPPDevice& ADevice, const TRegisterKey& AKey) {
  return AKey.Integer != nullptr ? IntToString(ADevice.*AKey.Integer) : ADevice.*AKey.Text;
}
