#include "service/framework/ServiceCommandLine.h"

namespace {
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameText(const String& a, size_t aFrom, const String& b) {
  if (a.size() - aFrom != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (UpperAscii(a[aFrom + i]) != UpperAscii(b[i])) return false;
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
  return r;
}
