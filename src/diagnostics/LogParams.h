#pragma once
// A parameter list for the log: argument cells of 18 kinds, built at a call
// site as a braced list, e.g. GlobalLog().Debug(u"Open", {3, "abc"}).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "diagnostics/LogVariant.h"
#include "platform/text.h"

enum class TParamKind : uint8_t {
  Integer = 0,
  Boolean = 1,
  Char = 2,  // 8-bit character
  Extended = 3,
  ShortString = 4,  // at most 255 8-bit characters
  Pointer = 5,
  PChar = 6,  // zero-terminated 8-bit string
  Object = 7,
  Class = 8,
  WideChar = 9,
  PWideChar = 10,  // zero-terminated 16-bit string
  AnsiString = 11,
  Currency = 12,
  Variant = 13,
  Interface = 14,
  WideString = 15,  // OLE string
  Int64 = 16,
  UnicodeString = 17,
};

class TParam {
 public:
  TParam(bool AValue) : FKind(TParamKind::Boolean), FInt(AValue) {}
  TParam(char AValue) : FKind(TParamKind::Char), FBytes(1, AValue) {}
  TParam(char16_t AValue) : FKind(TParamKind::WideChar), FInt(AValue) {}
  // Integers up to 32 bits signed are Integer cells, wider ones Int64 cells.
  template <typename I, typename std::enable_if<std::is_integral<I>::value && !std::is_same<I, bool>::value &&
                                                    !std::is_same<I, char>::value && !std::is_same<I, char16_t>::value,
                                                int>::type = 0>
  TParam(I AValue)
      : FKind(FitsInteger<I>() ? TParamKind::Integer : TParamKind::Int64), FInt(static_cast<int64_t>(AValue)) {}
  TParam(double AValue) : FKind(TParamKind::Extended), FReal(static_cast<long double>(AValue)) {}
  TParam(long double AValue) : FKind(TParamKind::Extended), FReal(AValue) {}
  TParam(const char* AValue) : FKind(TParamKind::PChar), FPointer(AValue) {}
  TParam(char* AValue) : TParam(static_cast<const char*>(AValue)) {}
  TParam(std::string AValue) : FKind(TParamKind::AnsiString), FBytes(std::move(AValue)) {}
  TParam(const char16_t* AValue) : FKind(TParamKind::PWideChar), FPointer(AValue) {}
  TParam(char16_t* AValue) : TParam(static_cast<const char16_t*>(AValue)) {}
  // The Windows wide string is the same zero-terminated 16-bit kind, not an address.
  TParam(const wchar_t* AValue) : FKind(TParamKind::PWideChar), FPointer(AValue) {}
  TParam(wchar_t* AValue) : TParam(static_cast<const wchar_t*>(AValue)) {}
  TParam(String AValue) : FKind(TParamKind::UnicodeString), FText(std::move(AValue)) {}
  TParam(TVariant AValue) : FKind(TParamKind::Variant), FVariant(std::move(AValue)) {}
  template <typename T>
  TParam(T* AValue) : FKind(TParamKind::Pointer), FPointer(AValue) {}
  TParam(std::nullptr_t) : FKind(TParamKind::Pointer) {}

  // Kinds that a plain C++ value does not tell apart.
  static TParam ShortString(std::string AValue);
  static TParam Currency(int64_t AScaled);
  static TParam Object(const void* AAddress);
  static TParam Class(const void* AAddress);
  static TParam Interface(const void* AAddress);
  static TParam WideString(String AValue);

  TParamKind Kind() const { return FKind; }
  int64_t AsInteger() const { return FInt; }
  long double AsExtended() const { return FReal; }
  const void* AsPointer() const { return FPointer; }
  const std::string& AsBytes() const { return FBytes; }
  const String& AsText() const { return FText; }
  const TVariant& AsVariant() const { return FVariant; }

 private:
  explicit TParam(TParamKind AKind) : FKind(AKind) {}
  template <typename I>
  static constexpr bool FitsInteger() {
    return std::is_signed<I>::value ? sizeof(I) <= 4 : sizeof(I) < 4;
  }

  TParamKind FKind;
  int64_t FInt = 0;                // Integer, Boolean, WideChar, Currency, Int64
  long double FReal = 0.0;         // Extended
  const void* FPointer = nullptr;  // Pointer, PChar, Object, Class, PWideChar, Interface
  std::string FBytes;              // Char, ShortString, AnsiString
  String FText;                    // WideString, UnicodeString
  TVariant FVariant;               // Variant
};

// A parameter list kept for later; at a call site a braced list is enough.
using TParams = std::vector<TParam>;
