// The proxy records that a proxy settings provider hands across processes
// (ps/iproxy_settings_provider.h): an endpoint, credentials and a proxy.
//
// The password is kept in memory but is not described for the serializers: nothing
// writes it into a store or a stream.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace ps {

struct Endpoint {
  static constexpr std::uint32_t kSerId = 0x9afe36f1u;

  oxa::string16_t host;
  std::uint16_t port = 0;
};

struct ProxyAuth {
  static constexpr std::uint32_t kSerId = 0xe20966f4u;

  oxa::string16_t username;
  oxa::string16_t password;
  // Not described: never serialized.
  std::uint32_t reserved = 0;
};

struct ProxySettings {
  static constexpr std::uint32_t kSerId = 0xe05b823du;

  Endpoint proxyEndpoint;
  ProxyAuth proxyAuth;
  std::int32_t proxyType = 0;
};

}  // namespace ps
