#include "diagnostics/LogHeader.h"

#include "diagnostics/LogResources.h"
#include "diagnostics/VersionInfo.h"
#include "platform/version_resource.h"

namespace {

// Made on each use, not a static string: a link thread given up in the library
// may open the log while the process ends, after static objects are destroyed.
String Dashes() { return String(60, u'-'); }
// Same text as the string resource, for executables built without it.
const char16_t kVersionCaption[] = u"Velmora Tillwise. Версия файла: ";

}  // namespace

std::vector<String> HeaderBlockLines(const std::vector<String>& AExtraLines) {
  String caption = platform::LoadExecutableString(IDS_FILE_VERSION_CAPTION);
  if (caption.empty()) caption = kVersionCaption;
  const bool x64 = platform::NativeProcessorIsAmd64();
  std::vector<String> lines = {
      Dashes(),
      caption + VersionToString(ReadExecutableVersion()) + u" " + GetBitnessText(),
      u"OS info: ",
      OsDescription(platform::ReadOsVersion(), x64),
      // Only x86 and x64 come out of the native-architecture test; ARM64
      // hosts are told by the next line.
      x64 ? u"Intel X64" : u"Intel X86",
  };
  if (IsArm64Host()) lines.push_back(u"ARM64: True");
  lines.push_back(Dashes());
  if (!AExtraLines.empty()) {
    lines.insert(lines.end(), AExtraLines.begin(), AExtraLines.end());
    lines.push_back(Dashes());
  }
  return lines;
}

String OsDescription(const platform::TOsVersion& AVersion, bool AX64) {
  String text = AVersion.Name;
  if (AVersion.ServicePackMajor != 0) text += u" Service Pack " + IntToString(AVersion.ServicePackMajor);
  text += u" (Version " + IntToString(AVersion.Major) + u"." + IntToString(AVersion.Minor) + u", Build " +
          IntToString(AVersion.Build) + u", " + (AX64 ? u"64-bit Edition" : u"32-bit Edition") + u")";
  return text;
}

std::vector<String> SplitHeaderLines(const String& AHeader) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < AHeader.size()) {
    size_t end = AHeader.find_first_of(u"\r\n", start);
    if (end == String::npos) end = AHeader.size();
    lines.push_back(AHeader.substr(start, end - start));
    if (end < AHeader.size() && AHeader[end] == u'\r' && end + 1 < AHeader.size() && AHeader[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}
