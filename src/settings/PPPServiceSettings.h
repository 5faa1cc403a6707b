#pragma once
// Everything the service is configured with: seven service-wide values and the
// ordered list of registers, read from and written to tovriksvc.ini.
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/SettingsKeys.h"

class TByteSource;
class TServiceControlManager;
class TSettingsReadObserver;

class TPPPServiceSettings {
 public:
  TPPPServiceSettings();

  // Replaces the whole content by what the file holds. A missing file is no
  // error; a file that exists but cannot be read raises EFileError after the
  // list was emptied (the service-wide values keep their earlier values).
  void ReadFromFile(const String& AFileName);
  // The same, telling AObserver (when not null) what became of each section.
  void ReadFromFile(const String& AFileName, TSettingsReadObserver* AObserver);
  // The read itself (SettingsRead.cpp), from Source (null: no file) taken
  // ChunkSize bytes at a time (at most 8 KiB); the file is never held whole.
  // Open to tests, which vary the pieces.
  void ReadFromSource(TByteSource* ASource, size_t AChunkSize, TSettingsReadObserver* AObserver);
  // Writes the whole content to the file, replacing it; raises EFileError.
  void SaveToFile(const String& AFileName) const;
  // TCPPort of the register on that COM port, or -1.
  int32_t GetTCPPortByComNumber(int32_t AComNumber) const;

  bool Log() const { return FLog; }
  void SetLog(bool AValue) { FLog = AValue; }
  const String& LogFile() const { return FLogFile; }
  void SetLogFile(const String& AValue) { FLogFile = AValue; }
  bool AddFirewallRule() const { return FAddFirewallRule; }
  void SetAddFirewallRule(bool AValue) { FAddFirewallRule = AValue; }
  // Size of one log file in MiB and how many rotated files are kept; 0 in
  // either: one file without limit.
  int32_t LogMaxSizeMB() const { return FLogMaxSizeMB; }
  void SetLogMaxSizeMB(int32_t AValue) { FLogMaxSizeMB = AValue; }
  int32_t LogMaxFiles() const { return FLogMaxFiles; }
  void SetLogMaxFiles(int32_t AValue) { FLogMaxFiles = AValue; }
  // The longest wait in seconds between a link's attempts, and how many
  // seconds a context's runs may return only errors before it is released and
  // made again; as read, within their bounds (settings_least, settings_bound).
  int32_t RetryMaxSeconds() const { return FRetryMaxSeconds; }
  void SetRetryMaxSeconds(int32_t AValue) { FRetryMaxSeconds = AValue; }
  int32_t ErrorWindowSeconds() const { return FErrorWindowSeconds; }
  void SetErrorWindowSeconds(int32_t AValue) { FErrorWindowSeconds = AValue; }
  const std::vector<TPPPDevice>& Devices() const { return FDevices; }

  // Registration, for a configuring program (the service calls none of these).
  // Appends a register or raises ERegisterRefusal with the Russian message.
  void AddSafe(int32_t AComNumber, int32_t ATCPPort, int32_t ATCPPortKKT, int32_t ASocksPort, const String& AIP,
               const String& AIPKKT, const String& ADNS);
  // Chooses a free TCP port and a free address pair, then adds through AddSafe.
  void AddAuto(int32_t AComNumber, int32_t AStartTCPPortNumber, int32_t ATCPPortKKT);
  // The forwarding port AddAuto chooses: the first from AStartTCPPortNumber that
  // no register forwards or uses as SOCKS port, nor the new register's SOCKS
  // port; past the highest port when all are taken, a start above it unchanged.
  int32_t FreeTCPPort(int32_t AStartTCPPortNumber) const;
  // Takes the register on that COM port out of the list; raises for an unknown one.
  void Remove(int32_t AComNumber);
  // The installed service's settings file, found through the service manager;
  // empty when there is none.
  String GetPPPServiceConfigFileName() const;
  // The same, asking AManager instead of the system's service manager.
  String GetPPPServiceConfigFileName(const TServiceControlManager& AManager) const;

 private:
  bool FLog = false;
  String FLogFile;
  bool FAddFirewallRule = false;
  // A new object is bounded like a file without these keys, so that a
  // program that saves one never turns the limit off unasked.
  int32_t FLogMaxSizeMB = settings_default::kLogMaxSizeMb;
  int32_t FLogMaxFiles = settings_default::kLogMaxFiles;
  int32_t FRetryMaxSeconds = settings_default::kRetryMaxSeconds;
  int32_t FErrorWindowSeconds = settings_default::kErrorWindowSeconds;
  std::vector<TPPPDevice> FDevices;
};
