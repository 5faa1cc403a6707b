#pragma once
// Which register already holds the value that a registration refused.
#include "platform/exception.h"
#include "platform/text.h"

// Refusal: what AddSafe or AddAuto raised. Gives "COM3 (TCPPort=7777)" for
// the register holding the value, or "" when the refusal is no collision
// with another register.
String CollisionOwner(const Exception& ARefusal);
