#pragma once
// The one integer syntax of the settings: every place where text becomes an
// integer (section names, key values, command arguments) goes through here.
#include <cstdint>
#include <string_view>

// Accepts: leading spaces (not tabs), an optional "+" or "-", then either
// decimal digits within the signed 32-bit range or one to eight hexadecimal
// digits after "$", "x", "X", "0x" or "0X", taken as a 32-bit pattern
// ($FFFFFFFF is -1). Nothing may follow. False leaves Value unchanged.
bool TryStrToInt32(std::u16string_view AText, int32_t& AValue);
