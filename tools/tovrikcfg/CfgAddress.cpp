/*
 * Reads an IPv4 address by hand and turns a bad option value into a refusal text, where an empty
 * result means the value is accepted.
 */
#include "CfgAddress.h"

bool IsDottedQuad(const String& AText) {
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= AText.size() || AText[pos] != u'.') return false;
      ++pos;
    }
    const size_t first = pos;
    int value = 0;
    // Three digits at most are taken, so value stays below 1000; in 1234 the fourth digit stands
    // where a dot or the end is expected.
    while (pos < AText.size() && AText[pos] >= u'0' && AText[pos] <= u'9' && pos - first < 3)
      value = value * 10 + (AText[pos++] - u'0');
    const size_t digits = pos - first;
    if (digits == 0 || value > 255 || (digits > 1 && AText[first] == u'0')) return false;
  }
  return pos == AText.size();
}

String CheckAddressValue(const String& AOption, const String& AValue) {
  if (AOption == u"--dns") {
    if (AValue.empty() || IsDottedQuad(AValue)) return String();
    return u"Значение --dns должно быть пустым или одним адресом IPv4 вида 8.8.8.8: " + AValue;
  }
  if (IsDottedQuad(AValue)) return String();
  return u"Значение " + AOption + u" должно быть адресом IPv4 вида 192.168.1.1: " + AValue;
}
