#pragma once
// Files the service reads other than they were saved: without a byte-order
// mark every file is ANSI text to it, a UTF-16 or UTF-8 one included.
#include <string>
#include <vector>

#include "platform/text.h"

struct TEncodingNotes {
  bool Utf16WithoutMark = false;  // NUL bytes: UTF-16 text read as ANSI
  std::vector<String> Notes;      // what to tell the administrator, and how to fix it
};

TEncodingNotes EncodingNotes(const std::string& ABytes);
