// tovrikcfg: the configuring program of the service's settings file.
#include "CfgProgram.h"
#include "console.h"
#include "platform/command_line.h"

namespace {

// Passes the program's output on to the two process streams, so that RunTovrikCfg depends only on
// the TCfgOutput interface.
class TConsoleOutput : public TCfgOutput {
 public:
  void Out(const String& AText) override { WriteStandardOutput(AText); }
  void Err(const String& AText) override { WriteStandardError(AText); }
};

}  // namespace

int main(int argc, char** argv) {
  TConsoleOutput output;
  // The result of RunTovrikCfg becomes the exit status of the process.
  return RunTovrikCfg(platform::CommandLineArguments(argc, argv), output, SystemServiceControlManager(),
                      SystemServiceControl());
}
