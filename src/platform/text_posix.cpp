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
  static const std::string kCharset = [] {
    std::string name = "UTF-8";
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
      const char* cs = nl_langinfo_l(CODESET, loc);
      if (cs != nullptr && *cs != '\0' && std::strcmp(cs, "ANSI_X3.4-1968") != 0) name = cs;
      freelocale(loc);
    }
    return name;
  }();
  return kCharset;
}

bool IsUtf8(const std::string& ACharset) {
  return ACharset == "UTF-8" || ACharset == "utf-8" || ACharset == "UTF8" || ACharset == "utf8";
}

// Converts one code point's bytes at a time so that an unconvertible one turns
// into the replacement instead of ending the conversion. No "//TRANSLIT": a
// character the target lacks must never become a look-alike. False when iconv
// does not know one of the character sets.
bool Iconv(const char* ATo, const char* AFrom, const char* AData, size_t ASize, size_t AUnit,
           const std::string& AReplacement, std::string& AOut) {
  AOut.clear();
  iconv_t cd = iconv_open(ATo, AFrom);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(AData);
  size_t inleft = ASize;
  char buf[256];
  while (inleft > 0) {
    char* o = buf;
    size_t oleft = sizeof buf;
    size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    AOut.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      AOut += AReplacement;
      size_t skip = AUnit < inleft ? AUnit : inleft;
      in += skip;
      inleft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

std::string FromUtf16(const String& AText, const std::string& ACharset) {
  if (IsUtf8(ACharset)) return Utf16ToUtf8(AText);
  std::string out;
  if (Iconv(ACharset.c_str(), "UTF-16LE", reinterpret_cast<const char*>(AText.data()), AText.size() * sizeof(char16_t),
            sizeof(char16_t), "?", out))
    return out;
  out.clear();
  for (const char16_t c : AText) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

unsigned AnsiCodePage() { return IsUtf8(LocaleCharset()) ? 65001u : 0u; }

std::string ToAnsi(const String& AText) { return FromUtf16(AText, LocaleCharset()); }

std::string ToCodePage(const String& AText, unsigned ACodePage) {
  return FromUtf16(AText, ACodePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(ACodePage));
}

String FromAnsi(const std::string& ABytes) {
  const std::string& charset = LocaleCharset();
  if (IsUtf8(charset)) return Utf8ToUtf16(ABytes);
  std::string wide;
  if (!Iconv("UTF-16LE", charset.c_str(), ABytes.data(), ABytes.size(), 1, std::string("\xFD\xFF", 2), wide))
    return AsciiToString(ABytes);
  String out(wide.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                   (static_cast<unsigned char>(wide[2 * i + 1]) << 8));
  return out;
}

}  // namespace platform
