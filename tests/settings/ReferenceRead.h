#pragma once
// The settings read of the INI object, whole file at once: the reference for
// the streaming read of TPPPServiceSettings.
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/SettingsReadObserver.h"

struct TReferenceRead {
  bool Log = false;
  String LogFile;
  bool AddFirewallRule = true;
  int32_t LogMaxSizeMB = 0;
  int32_t LogMaxFiles = 0;
  int32_t RetryMaxSeconds = 0;
  int32_t ErrorWindowSeconds = 0;
  std::vector<TPPPDevice> Devices;
};

// Bytes null: no file.
TReferenceRead ReferenceRead(const std::string* ABytes, TSettingsReadObserver* AObserver);
