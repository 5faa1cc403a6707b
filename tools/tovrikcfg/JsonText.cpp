#include "JsonText.h"

void AppendJsonString(String& Out, const String& Text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  Out += u'"';
  for (char16_t c : Text) {
    switch (c) {
      case u'"': Out += u"\\\""; break;
      case u'\\': Out += u"\\\\"; break;
      case u'\b': Out += u"\\b"; break;
      case u'\f': Out += u"\\f"; break;
      case u'\n': Out += u"\\n"; break;
      case u'\r': Out += u"\\r"; break;
      case u'\t': Out += u"\\t"; break;
      default:
        if (c < 0x20) {
          Out += u"\\u00";
          Out += kHex[c >> 4];
          Out += kHex[c & 15];
        } else {
          Out += c;
        }
    }
  }
  Out += u'"';
}
