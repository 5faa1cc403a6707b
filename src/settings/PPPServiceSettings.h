#pragma once
// Everything the service is configured with: seven service-wide values and the
// ordered list of registers, read from and written to tovriksvc.ini.
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceValues.h"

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

  // The "settings" section's values, each also by its own name below.
  const TServiceValues& Values() const { return FValues; }
  bool Log() const { return FValues.Log; }
  void SetLog(bool AValue) { FValues.Log = AValue; }
  const String& LogFile() const { return FValues.LogFile; }
  void SetLogFile(const String& AValue) { FValues.LogFile = AValue; }
  bool AddFirewallRule() const { return FValues.AddFirewallRule; }
  void SetAddFirewallRule(bool AValue) { FValues.AddFirewallRule = AValue; }
  // Size of one log file in MiB and how many rotated files are kept; 0 in
  // either: one file without limit.
  int32_t LogMaxSizeMB() const { return FValues.LogMaxSizeMB; }
  void SetLogMaxSizeMB(int32_t AValue) { FValues.LogMaxSizeMB = AValue; }
  int32_t LogMaxFiles() const { return FValues.LogMaxFiles; }
  void SetLogMaxFiles(int32_t AValue) { FValues.LogMaxFiles = AValue; }
  // The longest wait in seconds between a link's attempts, and how many
  // seconds a context's runs may return only errors before it is released and
  // made again; as read, within their bounds.
  int32_t RetryMaxSeconds() const { return FValues.RetryMaxSeconds; }
  void SetRetryMaxSeconds(int32_t AValue) { FValues.RetryMaxSeconds = AValue; }
  int32_t ErrorWindowSeconds() const { return FValues.ErrorWindowSeconds; }
  void SetErrorWindowSeconds(int32_t AValue) { FValues.ErrorWindowSeconds = AValue; }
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
  // The log's limits and the link's pauses of a new object are the keys'
  // defaults: a program that saves one never turns the limit off unasked.
  TServiceValues FValues;
  std::vector<TPPPDevice> FDevices;
};
