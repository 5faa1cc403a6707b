#pragma once
// A tagged value for the log: a variant type code and its payload. Only the
// codes below are built here; any other code can be carried with its text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

// Variant type codes, compared as a whole (a by-reference or array flag makes
// a different code).
enum TVarType : uint16_t {
  VarEmpty = 0x0000,
  VarNull = 0x0001,
  VarInteger = 0x0003,
  VarDouble = 0x0005,
  VarCurrency = 0x0006,
  VarDate = 0x0007,
  VarOleStr = 0x0008,
  VarBoolean = 0x000B,
  VarInt64 = 0x0014,
  VarStrArg = 0x0048,
  VarString = 0x0100,   // 8-bit string
  VarUString = 0x0102,  // Unicode string
  VarArray = 0x2000,
  VarByRef = 0x4000,
};

class TVariant {
 public:
  TVariant() = default;  // empty
  static TVariant Null();
  static TVariant Integer(int32_t AValue);
  static TVariant Int64(int64_t AValue);
  static TVariant Boolean(bool AValue);
  static TVariant Double(double AValue);
  // A 64-bit integer scaled by 10,000.
  static TVariant Currency(int64_t AScaled);
  // Days since 30.12.1899, the time of day as the fraction.
  static TVariant Date(double ADays);
  static TVariant OleStr(String AValue);
  static TVariant StrArg(String AValue);
  // 8-bit text in the active ANSI code page.
  static TVariant AnsiString(std::string ABytes);
  static TVariant UnicodeString(String AValue);
  // A value of any other type code, shown as the given text.
  static TVariant OfType(uint16_t AVType, String AText);

  uint16_t VType() const { return FType; }

  // The plain text of the value, unquoted:
  //   empty and null: empty text; integers: decimal;
  //   Boolean: "True" / "False";
  //   double: as printf's %.15g, with "." whatever the locale (1.5, 1e+20);
  //   currency: decimal with up to four decimals, trailing zeros dropped (12.5);
  //   date: "dd.mm.yyyy", followed by " hh:nn:ss" when there is a time of day;
  //   strings: their characters (8-bit ones from the ANSI code page).
  String ToText() const;

 private:
  uint16_t FType = VarEmpty;
  int64_t FInt = 0;    // integers, Boolean, currency
  double FReal = 0.0;  // double, date
  String FText;        // OLE, argument, Unicode and other strings
  std::string FBytes;  // 8-bit string
};

using TVariantArray = std::vector<TVariant>;
