#pragma once
// The check: what the service will make of each section of the file, and what
// it will read other than the administrator most likely meant.
#include <string>
#include <vector>

#include "CfgReport.h"
#include "platform/text.h"
#include "settings/PPPServiceSettings.h"

struct TCheckReport {
  String Text;
  bool Clean = true;             // no section skipped, nothing to warn about
  std::vector<String> Problems;  // the lines of Text that make it not clean, without their line break
};

// Bytes: the file as it is; Record and Settings: what the service's read made of it.
TCheckReport CheckFile(const std::string& ABytes, const TReadRecord& ARecord, const TPPPServiceSettings& ASettings);
