/*
 * Turns an error code into display text through FormatMessageW, falling back to the bare number
 * when the system has no message for it.
 */
#include <windows.h>

#include "platform/system_error.h"
#include "platform/wide_text_win.h"

namespace platform {

String SystemErrorMessage(uint32_t ACode) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                 nullptr, ACode, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  String text;
  if (n && buf) text = FromWide(buf, n);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate buf, so it must go back through
  // LocalFree.
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  // Also reached when trimming left nothing of the message.
  if (text.empty()) text = u"System error " + IntToString(ACode);
  return text;
}

}  // namespace platform
