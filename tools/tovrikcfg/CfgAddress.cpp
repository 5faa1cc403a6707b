#include "CfgAddress.h"

bool IsDottedQuad(const String& Text) {
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= Text.size() || Text[pos] != u'.') return false;
      ++pos;
    }
    const size_t first = pos;
    int value = 0;
    while (pos < Text.size() && Text[pos] >= u'0' && Text[pos] <= u'9' && pos - first < 3)
      value = value * 10 + (Text[pos++] - u'0');
    const size_t digits = pos - first;
    if (digits == 0 || value > 255 || (digits > 1 && Text[first] == u'0')) return false;
  }
  return pos == Text.size();
}

String CheckAddressValue(const String& Option, const String& Value) {
  if (Option == u"--dns") {
    if (Value.empty() || IsDottedQuad(Value)) return String();
    return u"Значение --dns должно быть пустым или одним адресом IPv4 вида 8.8.8.8: " + Value;
  }
  if (IsDottedQuad(Value)) return String();
  return u"Значение " + Option + u" должно быть адресом IPv4 вида 192.168.1.1: " + Value;
}
