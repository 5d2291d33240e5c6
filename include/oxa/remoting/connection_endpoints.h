// The endpoint records of the connection factory: where a client's remoting connection
// goes and how the connection runs. Each is handed over as a described pointer
// (transport::DescribedRef) carrying its type id.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"
#include "oxa/transport/isecure_transport.h"

namespace oxa::remoting {

// The fields that both records begin with.
struct ConnectionEndpointCommon {
  // Time limit in milliseconds of opening the stream (and of a secure handshake); -1
  // waits without limit.
  std::int32_t connectTimeout = -1;
  // Threads that serve the peer's requests: below 2 they run on the receiving thread,
  // otherwise on a pool of this many threads of the connection's own.
  std::uint32_t maxProcessorThreads = 0;
  // How long a synchronous call waits for its reply, in milliseconds; 0 without limit.
  std::uint32_t callTimeout = 0;
  // The connection takes part in call flow.
  bool callFlow = false;
};

// A Unix-domain stream socket.
struct UdsConnectionEndpoint : ConnectionEndpointCommon {
  static constexpr std::uint32_t kTypeId = 0x91aa1748u;
  // The socket path of the peer.
  string8_t path;
};

// A TCP stream, plain or secure.
struct TcpConnectionEndpoint : ConnectionEndpointCommon {
  static constexpr std::uint32_t kTypeId = 0xcb1fe1a1u;
  // The peer's IPv4 or IPv6 address text (host names are not resolved).
  string8_t address;
  // Host order.
  std::uint16_t port = 0;
  // Handed to the transport for a secure stream; an empty one means plain TCP.
  transport::SecureSettingsRef secureSettings;
};

}  // namespace oxa::remoting
