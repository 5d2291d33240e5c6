// Answers which proxies to use for an endpoint and fills in proxy credentials, possibly
// from another process. Remotable: its proxy and stub come from the services module's
// proxy/stub registry (ostrin/ostrin_remoting.h).
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/vector.h"
#include "ps/proxy_settings.h"

namespace ps {

class IProxySettingsProvider : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xdd4c14c3u);

  // Method 0: the proxies for endpoint; proxies holds the caller's current list on entry.
  // The HTTP client gives flags 1.
  virtual oxa::result_t GetProxySettings(const Endpoint& endpoint, std::uint32_t flags,
                                         oxa::types::vector_t<ProxySettings>& proxies) = 0;
  // Method 1: fills in the credentials of proxy (its proxyAuth in particular).
  virtual oxa::result_t GetProxyAuthentication(ProxySettings& proxy) = 0;

 protected:
  ~IProxySettingsProvider() = default;
};

}  // namespace ps
