#include "CfgText.h"

namespace {

String Escape(char16_t c) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String out = c <= 0xFF ? String(u"\\x") : String(u"\\u");
  for (int shift = c <= 0xFF ? 4 : 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
  return out;
}

struct TFileAction {
  const char16_t* Platform;
  const char16_t* Russian;
};

const TFileAction kFileActions[] = {
    {u"Cannot open file \"", u"не удаётся открыть файл \""},
    {u"Cannot create file \"", u"не удаётся создать файл \""},
    {u"Cannot write file \"", u"не удаётся записать файл \""},
};

}  // namespace

bool ActsOnConsole(char16_t c) {
  return (c < 0x20 && c != u'\n') || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

String Printable(const String& Text) {
  String out;
  out.reserve(Text.size());
  for (char16_t c : Text) {
    if (ActsOnConsole(c))
      out += Escape(c);
    else
      out += c;
  }
  return out;
}

String FileErrorText(const String& Message) {
  for (const TFileAction& a : kFileActions) {
    const String prefix = a.Platform;
    if (Message.compare(0, prefix.size(), prefix) != 0) continue;
    // The file name ends at the first quote followed by ". "; the system's reason follows.
    const size_t end = Message.find(u"\". ", prefix.size());
    if (end == String::npos) break;
    return a.Russian + Message.substr(prefix.size(), end - prefix.size()) + u"\": " + Message.substr(end + 3);
  }
  return Message;
}
