/*
 * Forwards reads to platform::ReadWholeFile through one stateless reader, built on the first call
 * and shared by later ones.
 */
#include "CfgFileReader.h"

#include "platform/file_io.h"

namespace {

class TSystemFileReader : public TCfgFileReader {
 public:
  bool ReadWholeFile(const String& AFileName, std::string& ABytes) const override {
    return platform::ReadWholeFile(AFileName, ABytes);
  }
};

}  // namespace

const TCfgFileReader& SystemFileReader() {
  static const TSystemFileReader kReader;
  return kReader;
}
