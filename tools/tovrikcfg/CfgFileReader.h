#pragma once
// Where a command takes the settings file's bytes from: the file system, or a
// test's own bytes, so that a test can tell the file from what was read of it.
#include <string>

#include "platform/text.h"

class TCfgFileReader {
 public:
  virtual ~TCfgFileReader() = default;
  // As platform::ReadWholeFile: false for a missing file, EFileError otherwise.
  virtual bool ReadWholeFile(const String& AFileName, std::string& ABytes) const = 0;
};

// The system's files.
const TCfgFileReader& SystemFileReader();
