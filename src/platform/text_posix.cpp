// POSIX has no ANSI code page: the locale's character set stands in for it.
// A C or unset locale counts as UTF-8, so that no text is ever lost.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace platform {
namespace {

// The character set named by the environment's locale (LC_ALL, LC_CTYPE, LANG).
const std::string& LocaleCharset() {
  static const std::string charset = [] {
    std::string name = "UTF-8";
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
      const char* cs = nl_langinfo_l(CODESET, loc);
      if (cs != nullptr && *cs != '\0' && std::strcmp(cs, "ANSI_X3.4-1968") != 0) name = cs;
      freelocale(loc);
    }
    return name;
  }();
  return charset;
}

bool IsUtf8(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

// Converts one code point's bytes at a time so that an unconvertible one turns
// into the replacement instead of ending the conversion. No "//TRANSLIT": a
// character the target lacks must never become a look-alike. False when iconv
// does not know one of the character sets.
bool Iconv(const char* to, const char* from, const char* data, size_t size, size_t unit, const std::string& replacement,
           std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(data);
  size_t inleft = size;
  char buf[256];
  while (inleft > 0) {
    char* o = buf;
    size_t oleft = sizeof buf;
    size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += replacement;
      size_t skip = unit < inleft ? unit : inleft;
      in += skip;
      inleft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

std::string FromUtf16(const String& text, const std::string& charset) {
  if (IsUtf8(charset)) return Utf16ToUtf8(text);
  std::string out;
  if (Iconv(charset.c_str(), "UTF-16LE", reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t),
            sizeof(char16_t), "?", out))
    return out;
  out.clear();
  for (const char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

unsigned AnsiCodePage() { return IsUtf8(LocaleCharset()) ? 65001u : 0u; }

std::string ToAnsi(const String& text) { return FromUtf16(text, LocaleCharset()); }

std::string ToCodePage(const String& text, unsigned codePage) {
  return FromUtf16(text, codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage));
}

String FromAnsi(const std::string& bytes) {
  const std::string& charset = LocaleCharset();
  if (IsUtf8(charset)) return Utf8ToUtf16(bytes);
  std::string wide;
  if (!Iconv("UTF-16LE", charset.c_str(), bytes.data(), bytes.size(), 1, std::string("\xFD\xFF", 2), wide))
    return AsciiToString(bytes);
  String out(wide.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                   (static_cast<unsigned char>(wide[2 * i + 1]) << 8));
  return out;
}

}  // namespace platform
