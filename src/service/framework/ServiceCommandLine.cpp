/*
 * Turns the arguments into independent flags: every switch gets its own pass over the whole list,
 * so order and repeats do not matter and unknown arguments are ignored.
 */
#include "service/framework/ServiceCommandLine.h"

namespace {
// Folds a to z only; other characters must match exactly.
char16_t UpperAscii(char16_t AC) { return (AC >= u'a' && AC <= u'z') ? static_cast<char16_t>(AC - 32) : AC; }

bool SameText(const String& AA, size_t AAFrom, const String& AB) {
  // AAFrom must not exceed AA's length, or the unsigned subtraction wraps. Equal lengths rule out
  // prefixes: "/STOPX" leaves 5 characters against 4 for STOP.
  if (AA.size() - AAFrom != AB.size()) return false;
  for (size_t i = 0; i < AB.size(); ++i)
    if (UpperAscii(AA[AAFrom + i]) != UpperAscii(AB[i])) return false;
  return true;
}
}  // namespace

bool FindCmdLineSwitch(const std::vector<String>& AArgs, const String& ASwitch) {
  for (const String& arg : AArgs) {
    if (!arg.empty() && (arg[0] == u'/' || arg[0] == u'-') && SameText(arg, 1, ASwitch)) return true;
  }
  return false;
}

TServiceCommandLine ParseServiceCommandLine(const std::vector<String>& AArgs) {
  TServiceCommandLine r;
  r.Install = FindCmdLineSwitch(AArgs, u"INSTALL");
  r.Uninstall = FindCmdLineSwitch(AArgs, u"UNINSTALL");
  r.Silent = FindCmdLineSwitch(AArgs, u"SILENT");
  r.Stop = FindCmdLineSwitch(AArgs, u"STOP");
  r.Suspend = FindCmdLineSwitch(AArgs, u"SUSPEND");
  r.Resume = FindCmdLineSwitch(AArgs, u"RESUME");
  r.RemoveRules = FindCmdLineSwitch(AArgs, u"REMOVERULES");
  return r;
}
