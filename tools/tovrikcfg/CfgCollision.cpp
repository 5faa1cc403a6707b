/*
 * Takes the register that holds a refused value from the exception itself and words it for a
 * message.
 */
#include "CfgCollision.h"

#include "settings/RegisterRefusal.h"
#include "settings/PPPDevice.h"

String CollisionOwner(const Exception& ARefusal) {
  const auto* refusal = dynamic_cast<const ERegisterRefusal*>(&ARefusal);
  if (refusal == nullptr || !refusal->HasHolder()) return String();
  const TPPPDevice& holder = refusal->Holder();
  String owner = u"COM" + IntToString(holder.ComNumber);
  // Without a key that the table knows, the number alone is given, such as COM3.
  if (const TRegisterKey* key = refusal->HeldKey() ? FindRegisterKey(refusal->HeldKey()) : nullptr)
    owner += u" (" + String(key->Name) + u"=" + RegisterValueText(holder, *key) + u")";
  return owner;
}
