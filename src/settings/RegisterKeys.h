#pragma once
// A register section's keys, the values a register takes when none is given,
// and the bounds of the automatic choice of port and addresses: the one home
// for the record, the registration and the configuring program.
#include <cstdint>

namespace register_key {
inline constexpr char16_t kTcpPort[] = u"TCPPort";
inline constexpr char16_t kTcpPortKkt[] = u"TCPPortKKT";
inline constexpr char16_t kSocksPort[] = u"SocksPort";
inline constexpr char16_t kIp[] = u"IP";
inline constexpr char16_t kIpkkt[] = u"IPKKT";
inline constexpr char16_t kDns[] = u"DNS";
// All six, in the order a read checks that they are present.
inline constexpr const char16_t* kAll[6] = {kTcpPort, kTcpPortKkt, kSocksPort, kIp, kIpkkt, kDns};
}  // namespace register_key

// Taken by a read for a value that does not convert or a key line without
// "=" (IP and IPKKT: the empty text), and by AddAuto for what it is not given.
namespace register_default {
inline constexpr int32_t kTcpPort = 7777;
inline constexpr int32_t kTcpPortKkt = 7778;
inline constexpr int32_t kSocksPort = 1080;
inline constexpr char16_t kDns[] = u"8.8.8.8";
}  // namespace register_default

// Where AddAuto looks for a free forwarding port and a free address pair.
namespace register_limit {
inline constexpr int32_t kHighestTcpPort = 65535;
inline constexpr char16_t kAddressPrefix[] = u"192.168.1.";  // the host number follows
inline constexpr int32_t kLowestHost = 1;
inline constexpr int32_t kHighestHost = 255;
}  // namespace register_limit
