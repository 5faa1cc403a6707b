/*
 * Writes JSON text piece by piece into one string. Every value and key first goes through
 * BeforeValue, which decides on the comma from FAfterKey and from the FEmpty entry of the
 * innermost open object or array. The caller keeps the structure valid: Begin and End calls must
 * pair up, and each Key needs one value after it.
 */
#include "JsonText.h"

#include "CfgText.h"

void AppendConsoleSafeJsonString(String& AOut, const String& AText) {
  static const char16_t kHex[] = u"0123456789abcdef";
  AOut += u'"';
  for (char16_t c : AText) {
    switch (c) {
      case u'"':
        AOut += u"\\\"";
        break;
      case u'\\':
        AOut += u"\\\\";
        break;
      case u'\b':
        AOut += u"\\b";
        break;
      case u'\f':
        AOut += u"\\f";
        break;
      case u'\n':
        AOut += u"\\n";
        break;
      case u'\r':
        AOut += u"\\r";
        break;
      case u'\t':
        AOut += u"\\t";
        break;
      default:
        // Beyond what JSON demands, what would act on a console is escaped too.
        if (c < 0x20 || ActsOnConsole(c)) {
          AOut += u"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) AOut += kHex[(c >> shift) & 15];
        } else {
          AOut += c;
        }
    }
  }
  AOut += u'"';
}

// For {"a":1,"b":2} the key a finds the object empty and clears its mark, the value 1 only clears
// FAfterKey, and the key b finds the mark cleared and puts the comma. With nothing open no comma
// is written.
void TJsonWriter::BeforeValue() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FEmpty.empty()) return;
  if (!FEmpty.back()) FOut += u',';
  FEmpty.back() = false;
}

TJsonWriter& TJsonWriter::Raw(const String& AJson) {
  BeforeValue();
  FOut += AJson;
  return *this;
}

TJsonWriter& TJsonWriter::BeginObject() {
  Raw(u"{");
  // Pushed after Raw, so that the brace itself is counted as a value in the enclosing level.
  FEmpty.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  FEmpty.pop_back();
  FOut += u'}';
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  Raw(u"[");
  FEmpty.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  FEmpty.pop_back();
  FOut += u']';
  return *this;
}

TJsonWriter& TJsonWriter::Key(const char16_t* AName) {
  BeforeValue();
  AppendConsoleSafeJsonString(FOut, AName);
  FOut += u':';
  FAfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::Text(const String& AValue) {
  BeforeValue();
  AppendConsoleSafeJsonString(FOut, AValue);
  return *this;
}

TJsonWriter& TJsonWriter::TextOrNull(const String& AValue) { return AValue.empty() ? Null() : Text(AValue); }

TJsonWriter& TJsonWriter::Number(long long AValue) { return Raw(IntToString(AValue)); }

TJsonWriter& TJsonWriter::Bool(bool AValue) { return Raw(AValue ? u"true" : u"false"); }

TJsonWriter& TJsonWriter::Null() { return Raw(u"null"); }
