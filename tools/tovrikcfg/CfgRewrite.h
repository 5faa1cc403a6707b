#pragma once
// What a rewrite of the settings file would not keep. The whole file is
// written anew on save, so values given on the command line must survive the
// file's syntax and encoding, and what the read skipped is lost.
#include <cstdint>
#include <string>
#include <vector>

#include "CfgReport.h"
#include "platform/text.h"
#include "settings/TextLines.h"

// The refusal for a value that would not come back from the file, or "".
String CheckTextValue(const String& AOption, const String& AValue, TTextEncoding AEncoding);
String CheckPort(const String& AOption, int32_t AValue);
String CheckComNumber(int32_t AValue);

struct TRewriteLoss {
  std::vector<String> DroppedSections;  // sections the service skips, with the reason
  std::vector<String> Warnings;         // everything else that goes
};

// OldBytes: the file as it is; Record: what the read made of it; Removed: the
// sections taken out on purpose, which are not reported.
TRewriteLoss RewriteLoss(const std::string& AOldBytes, const TReadRecord& ARecord, const std::vector<String>& ARemoved);
