// The endpoint records that the transport providers open, each handed over as a described
// pointer (DescribedRef) carrying the record's type id. Texts are ranges of the caller's
// characters; no terminator is needed.
#pragma once

#include <cstdint>

#include "oxa/transport/described_ref.h"
#include "oxa/transport/isecure_transport.h"

namespace oxa::transport {

class PosixSocket;

// A Unix-domain socket path.
struct UnixPathEndpoint {
  static constexpr std::uint32_t kTypeId = 0x01e306c7u;
  const char* pathBegin = nullptr;
  const char* pathEnd = nullptr;
};

// A text of a host, a colon and a port ("127.0.0.1:8080", "[::1]:8080"), or else a
// Unix-domain path. Host names are not resolved.
struct EndpointText {
  static constexpr std::uint32_t kTypeId = 0x17e744acu;
  const char* textBegin = nullptr;
  const char* textEnd = nullptr;
};

// A TCP endpoint: an IPv4 or IPv6 address text and a port, optionally secure.
struct TcpEndpoint {
  static constexpr std::uint32_t kTypeId = 0xe7eb789fu;
  const char* hostBegin = nullptr;
  const char* hostEnd = nullptr;
  // 16-bit port in host order.
  std::uint32_t port = 0;
  // Null object for plain TCP.
  SecureSettingsRef secureSettings;
};

// A pending connection of a listener, handed to its acceptor for the length of one
// OnAccept call; the acceptor takes the connection by giving the token to the provider's
// CreateConnection.
struct AcceptToken {
  static constexpr std::uint32_t kTypeId = 0x24100078u;
  PosixSocket* socket = nullptr;
  // The listener's secure environment, null for a plain listener.
  ISecureServerEnvironment* environment = nullptr;
};

// A described pointer to a record of one of the types above.
template <class Record>
DescribedRef MakeEndpointRef(const Record& record, IObject* owner = nullptr) noexcept {
  return DescribedRef{&record, Record::kTypeId, owner};
}

}  // namespace oxa::transport
