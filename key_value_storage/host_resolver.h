// dns_client::HostResolver: getaddrinfo with the service "2121" for stream sockets over TCP,
// every returned address as numeric text, repeated texts dropped. No cache, no state.
#pragma once

#include "dns_client/ihost_resolver3.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/object.h"

namespace dns_client {

class HostResolver : public IHostResolver3, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IHostResolver3, oxa::facet<IHostResolver2, IHostResolver3>,
                                         oxa::facet<IHostResolver, IHostResolver3>>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit HostResolver(oxa::IServiceLocator* locator);
  ~HostResolver();

  oxa::result_t Resolve(const oxa::string8_t& host, address_list_t& result) override;
  oxa::result_t Resolve(const oxa::string8_t& host, address_list_t& result, std::uint32_t timeoutMs) override;
  oxa::result_t Resolve(const oxa::string8_t& host, std::uint32_t options, address_list_t& result) override;

 private:
  oxa::result_t ResolveCore(const oxa::string8_t& host, address_list_t& result) noexcept;
};

// The class-id table of the resolver: 0xeb5102dc gives its class factory; another id sets
// *out to null and gives 0x80000043.
oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace dns_client
