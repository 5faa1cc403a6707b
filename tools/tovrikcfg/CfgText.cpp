/*
 * Makes texts fit to show on a console. Printable passes each character through ActsOnConsole and
 * replaces those it reports by hexadecimal escapes; FileErrorText translates the known openings of
 * file errors by a table of prefixes.
 */
#include "CfgText.h"

namespace {

String Escape(char16_t AC) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String out = AC <= 0xFF ? String(u"\\x") : String(u"\\u");
  for (int shift = AC <= 0xFF ? 4 : 12; shift >= 0; shift -= 4) out += kHex[(AC >> shift) & 15];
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

bool ActsOnConsole(char16_t AC) {
  return (AC < 0x20 && AC != u'\n') || (AC >= 0x7F && AC <= 0x9F) || AC == 0x200E || AC == 0x200F ||
         (AC >= 0x202A && AC <= 0x202E) || (AC >= 0x2066 && AC <= 0x2069);
}

String Printable(const String& AText) {
  String out;
  out.reserve(AText.size());
  for (char16_t c : AText) {
    if (ActsOnConsole(c))
      out += Escape(c);
    else
      out += c;
  }
  return out;
}

String FileErrorText(const String& AMessage) {
  for (const TFileAction& a : kFileActions) {
    const String prefix = a.Platform;
    if (AMessage.compare(0, prefix.size(), prefix) != 0) continue;
    // The file name ends at the first quote followed by ". "; the system's reason follows.
    const size_t end = AMessage.find(u"\". ", prefix.size());
    if (end == String::npos) break;
    // The 3 steps over the quote, the full stop and the space: from Cannot open file "a.ini".
    // Denied the name a.ini and the reason Denied are kept.
    return a.Russian + AMessage.substr(prefix.size(), end - prefix.size()) + u"\": " + AMessage.substr(end + 3);
  }
  return AMessage;
}
