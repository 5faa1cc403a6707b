/*
 * Splits each byte into two halves that index a digit table.
 */
#include "diagnostics/BinUtils.h"

std::string BytesToHex(const std::string& AData) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(AData.size() * 3);
  for (const char c : AData) {
    // A negative char would index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}
