#include "JsonText.h"

#include "CfgText.h"

void AppendJsonString(String& Out, const String& Text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  Out += u'"';
  for (char16_t c : Text) {
    switch (c) {
      case u'"':
        Out += u"\\\"";
        break;
      case u'\\':
        Out += u"\\\\";
        break;
      case u'\b':
        Out += u"\\b";
        break;
      case u'\f':
        Out += u"\\f";
        break;
      case u'\n':
        Out += u"\\n";
        break;
      case u'\r':
        Out += u"\\r";
        break;
      case u'\t':
        Out += u"\\t";
        break;
      default:
        // Beyond what JSON demands, what would act on a console is escaped too.
        if (c < 0x20 || ActsOnConsole(c)) {
          Out += u"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) Out += kHex[(c >> shift) & 15];
        } else {
          Out += c;
        }
    }
  }
  Out += u'"';
}
