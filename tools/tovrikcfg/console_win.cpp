#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "console.h"

std::vector<String> ProgramArguments(int, char**) {
  // The ANSI argv would lose what the code page cannot hold: take the wide command line.
  std::vector<String> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> owned(wide, &LocalFree);
  for (int i = 1; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
  return args;
}

namespace {

void WriteTo(DWORD Which, const String& Text) {
  const HANDLE handle = GetStdHandle(Which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows the text as it is, whatever its code page.
    const wchar_t* data = reinterpret_cast<const wchar_t*>(Text.data());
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
