// Proxy settings of the network services: one proxy with its credentials, and the
// settings of the proxy settings provider that chooses the proxy.
//
// The password is kept in memory but is not described for the serializers: nothing
// writes it into a store or a stream.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace network_services {

struct ProxyAuthentication {
  static constexpr std::uint32_t kSerId = 0xac3837dbu;

  std::int32_t authType = 0;
  oxa::string16_t userName;
  oxa::string16_t password;
};

struct ProxySettings {
  static constexpr std::uint32_t kSerId = 0x5ee7e474u;

  oxa::string16_t proxyHost;
  std::uint16_t proxyPort = 0;
  ProxyAuthentication proxyAuth;
  std::int32_t proxyType = 0;
};

struct ProxySettingsProviderSettings {
  static constexpr std::uint32_t kSerId = 0x9b81245bu;

  std::int32_t mode = 0;
  ProxySettings defaultProxy;
  bool useIESetting = false;
  bool useProxyForLocalAddresses = false;
  std::uint32_t cacheTimeout = 0;
  std::uint32_t cacheClientSettingsTimeout = 0;
  std::uint32_t cacheErrorResolvingTimeout = 0;
};

}  // namespace network_services
