#include <windows.h>

#include "platform/text.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

// Best-fit mappings would turn characters the code page lacks into look-alikes
// (a full-width quotation mark into '"'), which changes what escaped text means.
// UTF-8, GB18030 and the few code pages that refuse every flag hold every
// character or have no best fit: they take none.
DWORD NoBestFitFlags(unsigned codePage) {
  if (codePage == CP_UTF8 || codePage == 54936 || codePage == CP_UTF7 || codePage == 42 ||
      (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011))
    return 0;
  return WC_NO_BEST_FIT_CHARS;
}

}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

std::string ToCodePage(const String& text, unsigned codePage) {
  if (text.empty()) return {};
  const wchar_t* wide = Wide(text);
  const int len = static_cast<int>(text.size());
  const DWORD flags = NoBestFitFlags(codePage);
  const int size = WideCharToMultiByte(codePage, flags, wide, len, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    // A code page the system cannot convert to.
    std::string ascii;
    for (const char16_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
  }
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, wide, len, &out[0], size, nullptr, nullptr);
  return out;
}

std::string ToAnsi(const String& text) { return ToCodePage(text, GetACP()); }

String FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int len = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, nullptr, 0);
  if (size <= 0) return AsciiToString(bytes);
  String out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, WideBuffer(out), size);
  return out;
}

}  // namespace platform
