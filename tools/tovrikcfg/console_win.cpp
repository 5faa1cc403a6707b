/*
 * Writes text to a standard stream, as wide characters to a console and as UTF-8 with CR LF to a
 * file or pipe. GetConsoleMode tells the two apart, as it succeeds only on a console handle.
 */
#include <windows.h>

#include "console.h"
#include "platform/wide_text_win.h"

namespace {

void WriteTo(DWORD AWhich, const String& AText) {
  const HANDLE handle = GetStdHandle(AWhich);
  // A process may have no such stream; the text is then dropped.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows the text as it is, whatever its code page.
    const wchar_t* data = platform::Wide(AText);
    size_t left = AText.size();
    // A call may take less than it was given, so the loop moves on by what was written. Stopping
    // at 0 keeps it from running for ever.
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
  // Room for one added CR per 16 characters; more line breaks only make the string grow.
  crlf.reserve(AText.size() + AText.size() / 16);
  for (char16_t c : AText) {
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

void WriteStandardOutput(const String& AText) { WriteTo(STD_OUTPUT_HANDLE, AText); }
void WriteStandardError(const String& AText) { WriteTo(STD_ERROR_HANDLE, AText); }
