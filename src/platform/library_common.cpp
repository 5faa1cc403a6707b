#include "platform/library.h"

namespace platform {

String TrimSystemMessage(String AText) {
  while (!AText.empty()) {
    const char16_t c = AText.back();
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'.' && c != u'\t') break;
    AText.pop_back();
  }
  return AText;
}

}  // namespace platform
