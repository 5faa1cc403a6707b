#pragma once
// Which register already holds the value that a registration refused.
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"

// Message: the refusal of AddSafe; Wanted: the register that was to be added.
// Gives "COM3 (TCPPort=7777)" for the register holding the value, or "" when
// the refusal is no collision with another register.
String CollisionOwner(const String& Message, const TPPPDevice& Wanted, const std::vector<TPPPDevice>& Devices);
