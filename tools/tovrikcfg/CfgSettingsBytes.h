#pragma once
// The settings as the service reads them, from the bytes a command has already
// read: its verdicts, its checks and its backup then all see one state of the
// file, however the file changes meanwhile.
#include <string>

class TPPPServiceSettings;
class TSettingsReadObserver;

// ABytes: the file's bytes, or null for a file that does not exist (read as
// no file, as the service reads one).
void ReadSettingsFromBytes(const std::string* ABytes, TPPPServiceSettings& ASettings, TSettingsReadObserver* AObserver);
