// The endpoint records of the ORPC server factory: where a server listens and how its
// accepted connections run. Each is handed over as a described pointer
// (transport::DescribedRef) carrying its type id.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/transport/isecure_transport.h"

namespace oxa::remoting {

// The fields that both records begin with.
struct ServerEndpointCommon {
  // Not read by the server; the hosts set 0.
  std::uint32_t reserved = 0;
  // How long a synchronous call of an accepted connection waits for its reply, in
  // milliseconds; 0 without limit.
  std::uint32_t callTimeout = 0;
  // Accepted connections take part in call flow.
  bool callFlow = false;
};

// A Unix-domain socket path to listen on.
struct UdsServerEndpoint : ServerEndpointCommon {
  static constexpr std::uint32_t kTypeId = 0xf827a8deu;
  string8_t path;
};

// One listening TCP address.
struct TcpServerAddress {
  // An IPv4 or IPv6 address text.
  string8_t address;
  // Host order.
  std::uint16_t port = 0;
};

// TCP addresses to listen on, one listening socket each, plain or secure.
struct TcpServerEndpoint : ServerEndpointCommon {
  static constexpr std::uint32_t kTypeId = 0x25ef0b7au;
  types::vector_t<TcpServerAddress> addresses;
  // Listen backlog of each socket.
  std::uint16_t backlog = 0;
  // Handed unchanged to the transport for secure listeners; empty for plain TCP.
  transport::SecureSettingsRef secureSettings;
};

}  // namespace oxa::remoting
