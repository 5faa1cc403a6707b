// Parameter lists and values as log text, and the level overloads that use them.

#include "diagnostics/LogFile.h"

namespace {

// An address as an integer wide enough for any build.
TVariant AddressValue(const void* p) { return TVariant::Int64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))); }

TVariant CellValue(const TParam& cell) {
  switch (cell.Kind()) {
    case TParamKind::Integer:
      return TVariant::Integer(static_cast<int32_t>(cell.AsInteger()));
    case TParamKind::Boolean:
      return TVariant::Boolean(cell.AsInteger() != 0);
    case TParamKind::Char:
    case TParamKind::ShortString:
    case TParamKind::AnsiString:
      return TVariant::AnsiString(cell.AsBytes());
    case TParamKind::Extended:
      return TVariant::Double(static_cast<double>(cell.AsExtended()));
    case TParamKind::Pointer:
    case TParamKind::Object:
    case TParamKind::Interface:
      return AddressValue(cell.AsPointer());
    case TParamKind::PChar: {
      // A null pointer is an empty string, not an address to read through.
      const auto* text = static_cast<const char*>(cell.AsPointer());
      return TVariant::AnsiString(text != nullptr ? std::string(text) : std::string());
    }
    case TParamKind::Currency:
      return TVariant::Currency(cell.AsInteger());
    case TParamKind::Variant:
      return cell.AsVariant();
    case TParamKind::WideString:
      return TVariant::OleStr(cell.AsText());
    case TParamKind::Int64:
      return TVariant::Int64(cell.AsInteger());
    default:  // Class, WideChar, PWideChar, UnicodeString
      return TVariant::Null();
  }
}

const char16_t kHex[] = u"0123456789ABCDEF";

}  // namespace

TVariantArray TLogFile::ParamsToVariants(const TParams& Params) {
  TVariantArray values;
  values.reserve(Params.size());
  for (const TParam& cell : Params) values.push_back(CellValue(cell));
  return values;
}

String TLogFile::QuoteString(const String& S) {
  if (S.empty()) return u"''";
  String out;
  bool quoted = false;
  for (const char16_t c : S) {
    if (c >= 32) {
      if (!quoted) out += u'\'';
      quoted = true;
      out += c;
    } else {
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

String TLogFile::VariantToLogText(const TVariant& V) {
  switch (V.VType()) {
    case varNull:
      return u"NULL";
    case varOleStr:
    case varStrArg:
    case varString:
      return QuoteString(V.ToText());
    default:
      return V.ToText();
  }
}

String TLogFile::FormatValueList(const TVariantArray& A) {
  String text;
  for (const TVariant& v : A) {
    if (!text.empty()) text += u", ";
    text += VariantToLogText(v);
  }
  return u"(" + text + u")";
}

String TLogFile::FormatParams(const TParams& Params) { return FormatValueList(ParamsToVariants(Params)); }

// Like every level method these build no text while the log is off, and never
// report a failure.
#define TOVRIK_TRY(expr)  \
  if (!Enabled()) return; \
  try {                   \
    expr;                 \
  } catch (...) {         \
  }

void TLogFile::Trace(const String& Data, const TParams& Params) { TOVRIK_TRY(Trace(Data + FormatParams(Params))) }
void TLogFile::Debug(const String& Data, const TParams& Params) { TOVRIK_TRY(Debug(Data + FormatParams(Params))) }
void TLogFile::Info(const String& Data, const TParams& Params) { TOVRIK_TRY(Info(Data + FormatParams(Params))) }
void TLogFile::Error(const String& Data, const TParams& Params) { TOVRIK_TRY(Error(Data + FormatParams(Params))) }

void TLogFile::Debug(const String& Data, const TParams& Params, const TVariant& Result) {
  TOVRIK_TRY(Debug(Data + FormatParams(Params) + u"=" + VariantToLogText(Result)))
}

void TLogFile::Debug(const String& Data, const TVariant& Result) {
  TOVRIK_TRY(Debug(Data + u"=" + VariantToLogText(Result)))
}

void TLogFile::Trace(const String& Data, std::initializer_list<TParam> Params) {
  TOVRIK_TRY(Trace(Data, TParams(Params)))
}
void TLogFile::Debug(const String& Data, std::initializer_list<TParam> Params) {
  TOVRIK_TRY(Debug(Data, TParams(Params)))
}
void TLogFile::Info(const String& Data, std::initializer_list<TParam> Params) {
  TOVRIK_TRY(Info(Data, TParams(Params)))
}
void TLogFile::Error(const String& Data, std::initializer_list<TParam> Params) {
  TOVRIK_TRY(Error(Data, TParams(Params)))
}

void TLogFile::Debug(const String& Data, std::initializer_list<TParam> Params, const TVariant& Result) {
  TOVRIK_TRY(Debug(Data, TParams(Params), Result))
}

#undef TOVRIK_TRY
