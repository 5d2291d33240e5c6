// How the HTTP client authenticates itself to a proxy or a server, and the proxy it goes
// through. The kinds of authorization derive from the empty HttpAuthorizationSettings and
// are held as described objects, so that the descriptor tells the kind.
//
// The passwords are kept in memory for the client's use but are not described for the
// serializers: nothing writes them into a store or a stream.
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/string.h"

namespace network_services {

struct HttpAuthorizationSettings {
  static constexpr std::uint32_t kSerId = 0x7ed0b3d0u;
};

// Basic authorization at a proxy, as UTF-8.
struct HttpProxyBasicAuthorization : HttpAuthorizationSettings {
  static constexpr std::uint32_t kSerId = 0x0849e04eu;

  oxa::string8_t userName;
  oxa::string8_t password;
};

// NTLM authorization at a proxy.
struct HttpProxyNtlmAuthorization : HttpAuthorizationSettings {
  static constexpr std::uint32_t kSerId = 0x35965149u;

  oxa::string16_t userName;
  oxa::string16_t domainName;
  oxa::string16_t password;
};

// Negotiate (Kerberos or NTLM) authorization.
struct HttpNegotiateAuthorization : HttpAuthorizationSettings {
  static constexpr std::uint32_t kSerId = 0x6821bae3u;

  oxa::string16_t userName;
  oxa::string16_t domainName;
  oxa::string16_t password;
};

// A proxy of the HTTP client: host, port and its authorization (empty, or a described
// object of one of the kinds above).
struct HttpProxySettings {
  static constexpr std::uint32_t kSerId = 0x851dac0bu;

  oxa::string8_t host;
  std::int32_t port = 0;
  oxa::anydescrptr_t authorizationSettings;
};

}  // namespace network_services
