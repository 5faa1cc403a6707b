#pragma once
// A register's section of the settings file, as the tests that start the
// service write it: its addresses made from its COM number, LF line ends.
#include <string>

namespace testsupport {

inline std::string RegisterSection(int ACom, int ATcpPort, int AKktPort, int ASocksPort) {
  const std::string c = std::to_string(ACom);
  return "[COM" + c + "]\nTCPPort=" + std::to_string(ATcpPort) + "\nTCPPortKKT=" + std::to_string(AKktPort) +
         "\nSocksPort=" + std::to_string(ASocksPort) + "\nIP=10.1." + c + ".1\nIPKKT=10.1." + c + ".2\nDNS=8.8.8.8\n";
}

// The KKT port right after the TCP port, SOCKS on its usual 1080.
inline std::string RegisterSection(int ACom, int ATcpPort) {
  return RegisterSection(ACom, ATcpPort, ATcpPort + 1, 1080);
}

}  // namespace testsupport
