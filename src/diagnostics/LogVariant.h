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
  varEmpty = 0x0000,
  varNull = 0x0001,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varBoolean = 0x000B,
  varInt64 = 0x0014,
  varStrArg = 0x0048,
  varString = 0x0100,   // 8-bit string
  varUString = 0x0102,  // Unicode string
  varArray = 0x2000,
  varByRef = 0x4000,
};

class TVariant {
 public:
  TVariant() = default;  // empty
  static TVariant Null();
  static TVariant Integer(int32_t Value);
  static TVariant Int64(int64_t Value);
  static TVariant Boolean(bool Value);
  static TVariant Double(double Value);
  // A 64-bit integer scaled by 10,000.
  static TVariant Currency(int64_t Scaled);
  // Days since 30.12.1899, the time of day as the fraction.
  static TVariant Date(double Days);
  static TVariant OleStr(String Value);
  static TVariant StrArg(String Value);
  // 8-bit text in the active ANSI code page.
  static TVariant AnsiString(std::string Bytes);
  static TVariant UnicodeString(String Value);
  // A value of any other type code, shown as the given text.
  static TVariant OfType(uint16_t VType, String Text);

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
  uint16_t FType = varEmpty;
  int64_t FInt = 0;    // integers, Boolean, currency
  double FReal = 0.0;  // double, date
  String FText;        // OLE, argument, Unicode and other strings
  std::string FBytes;  // 8-bit string
};

using TVariantArray = std::vector<TVariant>;
