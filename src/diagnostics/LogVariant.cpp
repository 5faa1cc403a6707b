/*
 * Makes tagged values and turns them into text. Each factory sets a type code together with the
 * one payload field that ToText reads for that code, so a new code needs both sides to agree.
 * ToText switches on the code and leaves doubles, currency and dates to the helpers above it; a
 * code without a case of its own shows the stored text.
 */
#include "diagnostics/LogVariant.h"

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace {

String DoubleText(double AValue) {
  if (std::isnan(AValue)) return u"NAN";
  if (std::isinf(AValue)) return AValue < 0 ? u"-INF" : u"INF";
  char buf[64];
  // The result is not zero-terminated, so r.ptr marks its end. Fifteen digits with sign, point and
  // exponent fit well inside the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
  return AsciiToString(std::string(buf, r.ptr));
}

String CurrencyText(int64_t AScaled) {
  const bool negative = AScaled < 0;
  // Magnitude in unsigned arithmetic: the most negative value has no positive twin.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(AScaled) : static_cast<uint64_t>(AScaled);
  String text = (negative ? u"-" : u"") + AsciiToString(std::to_string(magnitude / 10000));
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    // Adding 10000 keeps the fraction's leading zeros: for 10500 the fraction is 500, the digits
    // become 0500, trimming leaves 05 and the text is 1.05.
    String digits = AsciiToString(std::to_string(10000 + fraction)).substr(1);
    while (!digits.empty() && digits.back() == u'0') digits.pop_back();
    text += u"." + digits;
  }
  return text;
}

void AppendTwo(String& AOut, int AValue) {
  AOut.push_back(static_cast<char16_t>(u'0' + AValue / 10 % 10));
  AOut.push_back(static_cast<char16_t>(u'0' + AValue % 10));
}

// Days since 30.12.1899 (negative before it, the fraction counting away from
// the day) as dd.mm.yyyy and, with a time of day, hh:nn:ss.
String DateText(double ADays) {
  // The bound keeps the conversions to integers below in range; anything outside it is shown as a
  // plain number.
  if (!std::isfinite(ADays) || std::fabs(ADays) > 3e6) return DoubleText(ADays);
  double whole = std::trunc(ADays);
  // For -1.25 the whole part is -1 and the fraction 0.25, which gives 29.12.1899 06:00:00.
  long long seconds = std::llround(std::fabs(ADays - whole) * 86400.0);
  // Rounding can fill the day: 1.999999 gives 86400 seconds, which becomes midnight of day 2,
  // 01.01.1900. Without the carry the hour would read 24.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += ADays < 0 ? -1 : 1;
  }
  // Civil date from a day count (proleptic Gregorian), days since 1970-01-01.
  long long z = static_cast<long long>(whole) - 25569 + 719468;
  // Division truncates toward zero, so a negative z is shifted first to round the era down and
  // keep doe between 0 and 146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years are counted from March, which puts the leap day last; mp 10 and 11 are January and
  // February and belong to the next calendar year. Day 0 runs through as z 693899, era 4, doe
  // 109511, yoe 299, doy 304, mp 9, giving 30.12.1899.
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  String out;
  AppendTwo(out, day);
  out += u".";
  AppendTwo(out, month);
  out += u".";
  String y = IntToString(year);
  while (y.size() < 4) y.insert(y.begin(), u'0');
  out += y;
  // A time that rounds to midnight is left out, so such a value shows the date alone.
  if (seconds != 0) {
    out += u" ";
    AppendTwo(out, static_cast<int>(seconds / 3600));
    out += u":";
    AppendTwo(out, static_cast<int>(seconds / 60 % 60));
    out += u":";
    AppendTwo(out, static_cast<int>(seconds % 60));
  }
  return out;
}

}  // namespace

TVariant TVariant::Null() {
  TVariant v;
  v.FType = VarNull;
  return v;
}

TVariant TVariant::Integer(int32_t AValue) {
  TVariant v;
  v.FType = VarInteger;
  v.FInt = AValue;
  return v;
}

TVariant TVariant::Int64(int64_t AValue) {
  TVariant v;
  v.FType = VarInt64;
  v.FInt = AValue;
  return v;
}

TVariant TVariant::Boolean(bool AValue) {
  TVariant v;
  v.FType = VarBoolean;
  v.FInt = AValue ? 1 : 0;
  return v;
}

TVariant TVariant::Double(double AValue) {
  TVariant v;
  v.FType = VarDouble;
  v.FReal = AValue;
  return v;
}

TVariant TVariant::Currency(int64_t AScaled) {
  TVariant v;
  v.FType = VarCurrency;
  v.FInt = AScaled;
  return v;
}

TVariant TVariant::Date(double ADays) {
  TVariant v;
  v.FType = VarDate;
  v.FReal = ADays;
  return v;
}

TVariant TVariant::OleStr(String AValue) { return OfType(VarOleStr, std::move(AValue)); }
TVariant TVariant::StrArg(String AValue) { return OfType(VarStrArg, std::move(AValue)); }
TVariant TVariant::UnicodeString(String AValue) { return OfType(VarUString, std::move(AValue)); }

TVariant TVariant::AnsiString(std::string ABytes) {
  TVariant v;
  v.FType = VarString;
  v.FBytes = std::move(ABytes);
  return v;
}

// The code is not checked. The text shows only for codes that ToText leaves to its default branch;
// with VarInteger, say, the number field would be printed instead.
TVariant TVariant::OfType(uint16_t AVType, String AText) {
  TVariant v;
  v.FType = AVType;
  v.FText = std::move(AText);
  return v;
}

String TVariant::ToText() const {
  switch (FType) {
    case VarEmpty:
    case VarNull:
      return String();
    case VarInteger:
    case VarInt64:
      return IntToString(FInt);
    case VarBoolean:
      return FInt != 0 ? u"True" : u"False";
    case VarDouble:
      return DoubleText(FReal);
    case VarCurrency:
      return CurrencyText(FInt);
    case VarDate:
      return DateText(FReal);
    case VarString:
      // The bytes are kept as given and converted only when the text is asked for.
      return platform::FromAnsi(FBytes);
    default:
      return FText;
  }
}
