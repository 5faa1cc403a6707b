#pragma once
// The addresses a register is added with: the network library takes IPv4
// addresses in dotted-quad form, and the DNS server may also be left empty.
#include "platform/text.h"

// Four decimal numbers 0 to 255 joined by dots, without leading zeros (which
// some readers take as octal) and without anything around them.
bool IsDottedQuad(const String& AText);

// The refusal for the value of --ip, --ip-kkt or --dns, or "".
String CheckAddressValue(const String& AOption, const String& AValue);
