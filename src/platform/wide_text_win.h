#pragma once
// Internal to the Windows sources: String and the API's wchar_t text are both
// UTF-16 there, so they pass to each other by a cast, without a copy.
#include <cstddef>

#include "platform/text.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// The text as the W functions take it; valid while AText lives unchanged.
inline const wchar_t* Wide(const String& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

// Storage of AText for the W functions to write into (AText keeps its size).
inline wchar_t* WideBuffer(String& AText) { return reinterpret_cast<wchar_t*>(&AText[0]); }

// Text the system handed out, up to its terminating zero; empty for null.
inline String FromWide(const wchar_t* AText) {
  return AText == nullptr ? String() : String(reinterpret_cast<const char16_t*>(AText));
}

// ACount characters of text the system handed out.
inline String FromWide(const wchar_t* AText, size_t ACount) {
  return String(reinterpret_cast<const char16_t*>(AText), ACount);
}

}  // namespace platform
