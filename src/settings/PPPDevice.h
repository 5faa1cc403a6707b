#pragma once
// One cash register on a serial port: the unit of the settings.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "settings/SectionSkip.h"

class TIniFile;
class TIniSection;

struct TPPPDevice {
  int32_t ComNumber = 0;
  int32_t TCPPort = 0;
  int32_t TCPPortKKT = 0;
  int32_t SocksPort = 0;
  String IP;
  String IPKKT;
  String DNS;

  // True when Section is a register section ("COM" + number, all six keys)
  // and the record was filled from it. Never raises.
  bool ReadFromSection(const TIniFile& AF, const String& ASection);
  // The same for a section already found, by the name it was first written with.
  // On false, Refusal (when not null) says why: NotRegisterSection, or
  // MissingKey with the first register key missing.
  bool ReadFromSection(const TIniSection& ASection, TSectionSkip* ARefusal = nullptr);
  // Writes the six register keys into Section.
  void SaveToSection(TIniFile& AF, const String& ASection) const;
  // The link configuration document: compact JSON in the active ANSI code page.
  std::string ToJsonString() const;

  // True when Section names a register section ("COM" + integer); sets AComNumber.
  static bool ParseSectionName(std::u16string_view ASection, int32_t& AComNumber);

  bool operator==(const TPPPDevice& AO) const {
    return ComNumber == AO.ComNumber && TCPPort == AO.TCPPort && TCPPortKKT == AO.TCPPortKKT &&
           SocksPort == AO.SocksPort && IP == AO.IP && IPKKT == AO.IPKKT && DNS == AO.DNS;
  }
  bool operator!=(const TPPPDevice& AO) const { return !(*this == AO); }
};
