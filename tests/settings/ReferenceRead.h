#pragma once
// The settings read of the INI object, whole file at once: the reference for
// the streaming read of TPPPServiceSettings.
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceValues.h"
#include "settings/SettingsReadObserver.h"

struct TReferenceRead {
  TServiceValues Values;  // every field set by the read
  std::vector<TPPPDevice> Devices;
};

// Bytes null: no file.
TReferenceRead ReferenceRead(const std::string* ABytes, TSettingsReadObserver* AObserver);
