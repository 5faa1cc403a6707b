#include <windows.h>

#include "platform/text.h"

namespace platform {

unsigned AnsiCodePage() { return GetACP(); }

std::string ToAnsi(const String& text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int len = static_cast<int>(text.size());
  // No flags: characters the code page lacks become its default character.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, len, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, len, &out[0], size, nullptr, nullptr);
  return out;
}

String FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int len = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, nullptr, 0);
  if (size <= 0) return AsciiToString(bytes);
  String out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, reinterpret_cast<wchar_t*>(&out[0]), size);
  return out;
}

}  // namespace platform
