#include "diagnostics/LogVariant.h"

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace {

String DoubleText(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return AsciiToString(std::string(buf, r.ptr));
}

String CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  // Magnitude in unsigned arithmetic: the most negative value has no positive twin.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  String text = (negative ? u"-" : u"") + AsciiToString(std::to_string(magnitude / 10000));
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    String digits = AsciiToString(std::to_string(10000 + fraction)).substr(1);
    while (!digits.empty() && digits.back() == u'0') digits.pop_back();
    text += u"." + digits;
  }
  return text;
}

void AppendTwo(String& out, int value) {
  out.push_back(static_cast<char16_t>(u'0' + value / 10 % 10));
  out.push_back(static_cast<char16_t>(u'0' + value % 10));
}

// Days since 30.12.1899 (negative before it, the fraction counting away from
// the day) as dd.mm.yyyy and, with a time of day, hh:nn:ss.
String DateText(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return DoubleText(days);
  double whole = std::trunc(days);
  long long seconds = std::llround(std::fabs(days - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += days < 0 ? -1 : 1;
  }
  // Civil date from a day count (proleptic Gregorian), days since 1970-01-01.
  long long z = static_cast<long long>(whole) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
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
  v.FType = varNull;
  return v;
}

TVariant TVariant::Integer(int32_t Value) {
  TVariant v;
  v.FType = varInteger;
  v.FInt = Value;
  return v;
}

TVariant TVariant::Int64(int64_t Value) {
  TVariant v;
  v.FType = varInt64;
  v.FInt = Value;
  return v;
}

TVariant TVariant::Boolean(bool Value) {
  TVariant v;
  v.FType = varBoolean;
  v.FInt = Value ? 1 : 0;
  return v;
}

TVariant TVariant::Double(double Value) {
  TVariant v;
  v.FType = varDouble;
  v.FReal = Value;
  return v;
}

TVariant TVariant::Currency(int64_t Scaled) {
  TVariant v;
  v.FType = varCurrency;
  v.FInt = Scaled;
  return v;
}

TVariant TVariant::Date(double Days) {
  TVariant v;
  v.FType = varDate;
  v.FReal = Days;
  return v;
}

TVariant TVariant::OleStr(String Value) { return OfType(varOleStr, std::move(Value)); }
TVariant TVariant::StrArg(String Value) { return OfType(varStrArg, std::move(Value)); }
TVariant TVariant::UnicodeString(String Value) { return OfType(varUString, std::move(Value)); }

TVariant TVariant::AnsiString(std::string Bytes) {
  TVariant v;
  v.FType = varString;
  v.FBytes = std::move(Bytes);
  return v;
}

TVariant TVariant::OfType(uint16_t VType, String Text) {
  TVariant v;
  v.FType = VType;
  v.FText = std::move(Text);
  return v;
}

String TVariant::ToText() const {
  switch (FType) {
    case varEmpty:
    case varNull:
      return String();
    case varInteger:
    case varInt64:
      return IntToString(FInt);
    case varBoolean:
      return FInt != 0 ? u"True" : u"False";
    case varDouble:
      return DoubleText(FReal);
    case varCurrency:
      return CurrencyText(FInt);
    case varDate:
      return DateText(FReal);
    case varString:
      return platform::FromAnsi(FBytes);
    default:
      return FText;
  }
}
