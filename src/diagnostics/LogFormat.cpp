/*
 * Turns a parameter list into the parenthesised text of a log line. Each cell first becomes a
 * variant, then each variant becomes text, with strings quoted and control characters escaped. The
 * two stages are callable separately, so values that are already variants can enter at the second.
 * Nothing here keeps state between calls.
 */
#include "diagnostics/LogFormat.h"

namespace {

// An address as an integer wide enough for any build.
TVariant AddressValue(const void* AAddress) {
  return TVariant::Int64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(AAddress)));
}

TVariant CellValue(const TParam& ACell) {
  switch (ACell.Kind()) {
    case TParamKind::Integer:
      return TVariant::Integer(static_cast<int32_t>(ACell.AsInteger()));
    case TParamKind::Boolean:
      return TVariant::Boolean(ACell.AsInteger() != 0);
    case TParamKind::Char:
    case TParamKind::ShortString:
    case TParamKind::AnsiString:
      return TVariant::AnsiString(ACell.AsBytes());
    case TParamKind::Extended:
      return TVariant::Double(static_cast<double>(ACell.AsExtended()));
    case TParamKind::Pointer:
    case TParamKind::Object:
    case TParamKind::Interface:
      return AddressValue(ACell.AsPointer());
    case TParamKind::PChar: {
      // A null pointer is an empty string, not an address to read through.
      const auto* text = static_cast<const char*>(ACell.AsPointer());
      return TVariant::AnsiString(text != nullptr ? std::string(text) : std::string());
    }
    case TParamKind::Currency:
      return TVariant::Currency(ACell.AsInteger());
    case TParamKind::Variant:
      return ACell.AsVariant();
    case TParamKind::WideString:
      return TVariant::OleStr(ACell.AsText());
    case TParamKind::Int64:
      return TVariant::Int64(ACell.AsInteger());
    // These kinds still yield a value, so they show up as NULL in the list and later parameters
    // keep their positions.
    default:  // Class, WideChar, PWideChar, UnicodeString
      return TVariant::Null();
  }
}

const char16_t kHex[] = u"0123456789ABCDEF";

}  // namespace

TVariantArray ParamsToVariants(const TParams& AParams) {
  TVariantArray values;
  values.reserve(AParams.size());
  for (const TParam& cell : AParams) values.push_back(CellValue(cell));
  return values;
}

String QuoteString(const String& AText) {
  // The loop opens a quote only at a printable character, so empty text would otherwise vanish
  // from the list.
  if (AText.empty()) return u"''";
  String out;
  bool quoted = false;
  for (const char16_t c : AText) {
    if (c >= 32) {
      if (!quoted) out += u'\'';
      quoted = true;
      out += c;
    } else {
      // Control characters stand outside the quotes: ab, CR, LF becomes 'ab'#$0D#$0A. Being below
      // 32, they always fit two hex digits.
      if (quoted) out += u'\'';
      quoted = false;
      out += u"#$";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (quoted) out += u'\'';
  return out;
}

String VariantToLogText(const TVariant& AValue) {
  switch (AValue.VType()) {
    // Null is written bare, which keeps it distinct from the string 'NULL'.
    case VarNull:
      return u"NULL";
    case VarOleStr:
    case VarStrArg:
    case VarString:
      return QuoteString(AValue.ToText());
    default:
      return AValue.ToText();
  }
}

String FormatValueList(const TVariantArray& AValues) {
  String text;
  for (const TVariant& value : AValues) {
    if (!text.empty()) text += u", ";
    text += VariantToLogText(value);
  }
  // An empty list still gives "()".
  return u"(" + text + u")";
}

String FormatParams(const TParams& AParams) { return FormatValueList(ParamsToVariants(AParams)); }
