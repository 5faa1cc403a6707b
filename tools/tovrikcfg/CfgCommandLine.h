#pragma once
// The command line of tovrikcfg:
//   tovrikcfg [--file PATH] [--create] [--force] COMMAND [OPTIONS]
// with the global options also accepted after the command.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/exception.h"
#include "platform/text.h"

struct TCfgCommandLine {
  bool Help = false;
  String Command;                     // list, check, add, add-auto, remove, where, status, apply
  std::optional<String> File;         // --file
  bool Create = false;                // --create
  bool Force = false;                 // --force
  bool NoApply = false;               // add, add-auto, remove --no-apply
  bool Json = false;                  // list --json
  std::map<String, int32_t> Numbers;  // --com, --tcp-port, ... by option name
  std::map<String, String> Texts;     // --ip, --ip-kkt, --dns

  bool Has(const String& AOption) const { return Numbers.count(AOption) != 0 || Texts.count(AOption) != 0; }
};

// Parses Args (without the program name). Raises EUsageError with the reason.
TCfgCommandLine ParseCommandLine(const std::vector<String>& AArgs);

class EUsageError : public Exception {
 public:
  using Exception::Exception;
};

// The text of --help.
String UsageText();
