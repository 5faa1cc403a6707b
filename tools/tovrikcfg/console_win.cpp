#include <windows.h>

#include "console.h"
#include "platform/wide_text_win.h"

namespace {

void WriteTo(DWORD Which, const String& Text) {
  const HANDLE handle = GetStdHandle(Which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows the text as it is, whatever its code page.
    const wchar_t* data = platform::Wide(Text);
    size_t left = Text.size();
    while (left > 0) {
      const DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
      DWORD written = 0;
      if (!WriteConsoleW(handle, data, chunk, &written, nullptr) || written == 0) return;
      data += written;
      left -= written;
    }
    return;
  }
  // A file or pipe gets UTF-8 text with the system's line ends.
  String crlf;
  crlf.reserve(Text.size() + Text.size() / 16);
  for (char16_t c : Text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  const std::string bytes = Utf16ToUtf8(crlf);
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

}  // namespace

void WriteStandardOutput(const String& Text) { WriteTo(STD_OUTPUT_HANDLE, Text); }
void WriteStandardError(const String& Text) { WriteTo(STD_ERROR_HANDLE, Text); }
