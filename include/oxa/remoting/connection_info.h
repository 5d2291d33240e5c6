// The connection-information structures: which endpoints a connection runs between.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace oxa::remoting {

// The empty base of the two forms.
struct TransportConnectionInfo {
  static constexpr std::uint32_t kSerId = 0xe9df2714u;
};

// A TCP connection (IPv4 or IPv6).
struct TcpTransportConnectionInfo : TransportConnectionInfo {
  static constexpr std::uint32_t kSerId = 0x56428f2cu;
  // Address texts; ports in host order.
  string8_t localAddress;
  std::uint16_t localPort = 0;
  string8_t remoteAddress;
  std::uint16_t remotePort = 0;
};

// A Unix-domain connection.
struct UdsTransportConnectionInfo : TransportConnectionInfo {
  static constexpr std::uint32_t kSerId = 0x27117c3bu;
  // The socket's path in the file system.
  string8_t path;
};

}  // namespace oxa::remoting
