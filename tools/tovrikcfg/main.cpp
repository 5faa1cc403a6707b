// tovrikcfg: the configuring program of the service's settings file.
#include "CfgProgram.h"
#include "console.h"
#include "platform/command_line.h"

namespace {

class TConsoleOutput : public TCfgOutput {
 public:
  void Out(const String& Text) override { WriteStandardOutput(Text); }
  void Err(const String& Text) override { WriteStandardError(Text); }
};

}  // namespace

int main(int argc, char** argv) {
  TConsoleOutput output;
  return RunTovrikCfg(platform::CommandLineArguments(argc, argv), output, SystemServiceControlManager());
}
