#pragma once
// One cash register on a serial port, the unit of the settings: its six keys,
// the values it takes when none is given, and how a register section of the
// settings file becomes its record (ReadFromSection, which every read of a
// register runs: the service's, the configuring program's, the reference).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

// Where AddAuto looks for a free forwarding port and a free address pair.
namespace register_limit {
inline constexpr int32_t kHighestTcpPort = 65535;
inline constexpr char16_t kAddressPrefix[] = u"192.168.1.";  // the host number follows
inline constexpr int32_t kLowestHost = 1;
inline constexpr int32_t kHighestHost = 255;
}  // namespace register_limit

// Why a section of the settings file did not enter the register list: the
// record's own refusals first, then the collisions in the order of the tests.
enum class TSkipReason {
  NotRegisterSection,  // the name is not "COM" followed by a number
  MissingKey,          // a register key is missing (Key)
  ComNumberUsed,       // the COM number is taken (OtherSection)
  TCPPortUsed,         // the TCP port is taken (OtherSection)
  IPUsedAsIP,          // IP equals another register's IP
  IPKKTUsedAsIPKKT,    // IPKKT equals another register's IPKKT
  IPKKTUsedAsIP,       // IPKKT equals another register's IP
  IPUsedAsIPKKT,       // IP equals another register's IPKKT
  IPEqualsIPKKT,       // the register's IP equals its own IPKKT
};

struct TSectionSkip {
  TSkipReason Reason = TSkipReason::NotRegisterSection;
  String Key;           // MissingKey: the first register key not found
  String OtherSection;  // a value already used: the section that holds it
};

// A register key's last line in a section: the key as written (empty when
// the section has no line of it) and what follows its "=".
struct TKeyLine {
  std::u16string_view Key;
  std::u16string_view Value;
  bool HasValue = false;
};

// What ReadFromSection reads of a section: its name as first written and the
// last line of each register key, in the order of kRegisterKeys. The texts
// belong to whoever read the lines.
struct TRegisterLines {
  std::u16string_view Name;
  TKeyLine Keys[6];
};

// A set of register keys, one bit per key of kRegisterKeys.
using TRegisterKeySet = uint8_t;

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
  // and the record was filled from it; else only ComNumber may have changed,
  // and Refusal (when not null) says why: NotRegisterSection, or MissingKey
  // with the first register key missing. Defaulted (when not null): the keys
  // whose line gave no value as written. Never raises.
  bool ReadFromSection(const TRegisterLines& ASection, TSectionSkip* ARefusal = nullptr,
                       TRegisterKeySet* ADefaulted = nullptr);
  // The same for a section of the INI object, found by that name.
  bool ReadFromSection(const TIniFile& AF, const String& ASection);
  // The same for a section already found, by the name it was first written with.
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

// A register key: its name, the field it fills and the value taken when the
// line has no "=" or its text is no integer (IP and IPKKT: the empty text);
// AddAuto takes the defaults too for what it is not given.
struct TRegisterKey {
  const char16_t* Name;
  int32_t TPPPDevice::*Integer;  // null for a text key
  String TPPPDevice::*Text;      // null for an integer key
  int32_t IntegerDefault;
  const char16_t* TextDefault;
};

namespace register_key {
inline constexpr TRegisterKey kTcpPort{u"TCPPort", &TPPPDevice::TCPPort, nullptr, 7777, nullptr};
inline constexpr TRegisterKey kTcpPortKkt{u"TCPPortKKT", &TPPPDevice::TCPPortKKT, nullptr, 7778, nullptr};
inline constexpr TRegisterKey kSocksPort{u"SocksPort", &TPPPDevice::SocksPort, nullptr, 1080, nullptr};
inline constexpr TRegisterKey kIp{u"IP", nullptr, &TPPPDevice::IP, 0, u""};
inline constexpr TRegisterKey kIpkkt{u"IPKKT", nullptr, &TPPPDevice::IPKKT, 0, u""};
inline constexpr TRegisterKey kDns{u"DNS", nullptr, &TPPPDevice::DNS, 0, u"8.8.8.8"};
}  // namespace register_key

// The six keys, in the order a read checks that they are present and a save
// writes them.
inline constexpr TRegisterKey kRegisterKeys[6] = {register_key::kTcpPort,   register_key::kTcpPortKkt,
                                                  register_key::kSocksPort, register_key::kIp,
                                                  register_key::kIpkkt,     register_key::kDns};

// The register key named Key, letter case aside, or null.
const TRegisterKey* FindRegisterKey(std::u16string_view AKey);
// Puts a key line's value into the record; true when the key's default was taken.
bool TakeRegisterValue(TPPPDevice& ADevice, const TRegisterKey& AKey, std::u16string_view AValue, bool AHasValue);
// The field's value as a save writes it.
String RegisterValueText(const TPPPDevice& ADevice, const TRegisterKey& AKey);
