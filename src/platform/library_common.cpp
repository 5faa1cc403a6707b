#include "platform/library.h"

namespace platform {

String TrimSystemMessage(String Text) {
  while (!Text.empty()) {
    const char16_t c = Text.back();
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'.' && c != u'\t') break;
    Text.pop_back();
  }
  return Text;
}

}  // namespace platform
