#include <windows.h>

#include "platform/text.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

// Best-fit mappings would turn characters the code page lacks into look-alikes
// (a full-width quotation mark into '"'), which changes what escaped text means.
// UTF-8, GB18030 and the few code pages that refuse every flag hold every
// character or have no best fit: they take none.
DWORD NoBestFitFlags(unsigned ACodePage) {
  if (ACodePage == CP_UTF8 || ACodePage == 54936 || ACodePage == CP_UTF7 || ACodePage == 42 ||
      (ACodePage >= 50220 && ACodePage <= 50229) || (ACodePage >= 57002 && ACodePage <= 57011))
    return 0;
  return WC_NO_BEST_FIT_CHARS;
}

}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

std::string ToCodePage(const String& AText, unsigned ACodePage) {
  if (AText.empty()) return {};
  const wchar_t* wide = Wide(AText);
  const int len = static_cast<int>(AText.size());
  const DWORD flags = NoBestFitFlags(ACodePage);
  const int size = WideCharToMultiByte(ACodePage, flags, wide, len, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    // A code page the system cannot convert to.
    std::string ascii;
    for (const char16_t c : AText) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
  }
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(ACodePage, flags, wide, len, &out[0], size, nullptr, nullptr);
  return out;
}

std::string ToAnsi(const String& AText) { return ToCodePage(AText, GetACP()); }

String FromAnsi(const std::string& ABytes) {
  if (ABytes.empty()) return {};
  const int len = static_cast<int>(ABytes.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, ABytes.data(), len, nullptr, 0);
  if (size <= 0) return AsciiToString(ABytes);
  String out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ABytes.data(), len, WideBuffer(out), size);
  return out;
}

}  // namespace platform
