// The plain resolvers: ForwardResolver turns a host name into the address texts that the
// system resolver gives (getaddrinfo), ReverseLookuper an address text into the host
// names registered for it (getnameinfo, then getaddrinfo for the canonical names). Both
// run on the caller's thread and keep no results; the cache in front of them is reached
// through the cache client each one creates after its construction.
#pragma once

#include "dns_resolver/dns_resolver.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace dns_resolver {

// What both plain resolvers share: the stored settings and the cache client. Resolver is
// the first interface (IForwardResolver or IReverseLookuper).
template <class Resolver>
class PlainResolverBase : public Resolver,
                          public IDnsResolverConstructor,
                          public IDnsResolverSettings,
                          public internal::IDnsResolverCacheClient,
                          public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces =
      oxa::interface_list<Resolver, IDnsResolverConstructor, IDnsResolverSettings, internal::IDnsResolverCacheClient>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit PlainResolverBase(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  // Creates the cache client through the creating locator.
  oxa::result_t FinishConstruction() noexcept;

  // A null record changes nothing and gives 0.
  oxa::result_t Construct(const DnsResolverSettings* settings) override;
  oxa::result_t SetSettings(const DnsResolverSettings* settings) override;
  oxa::result_t GetSettings(DnsResolverSettings* settings) override;
  oxa::result_t AttachCache(internal::IDnsResolverCacheClientIface* cache) override;
  oxa::result_t DetachCache(internal::IDnsResolverCacheClientIface* cache) override;

 private:
  std::uint32_t waitTimeout_ = 0;
  oxa::sync::RecursiveMutex mutex_;
  oxa::objptr_t<internal::IDnsResolverCacheClient> cacheClient_;
};

class ForwardResolver : public PlainResolverBase<IForwardResolver> {
 public:
  using PlainResolverBase::PlainResolverBase;
  oxa::result_t Resolve(const oxa::string16_t& host, const DnsRequestOptions* options,
                        address_list_t& addresses) override;
};

class ReverseLookuper : public PlainResolverBase<IReverseLookuper> {
 public:
  using PlainResolverBase::PlainResolverBase;
  oxa::result_t Lookup(const oxa::string8_t& address, const DnsRequestOptions* options,
                       host_name_list_t& names) override;
};

// The class-id lookup of the plain resolvers: 0xf092c894 and 0xe8e3bd9c give a new class
// factory of ForwardResolver or ReverseLookuper; any other id sets *out to null and gives
// 0x80000043.
oxa::result_t GetPlainResolverObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                            oxa::IObjectFactory** out);

}  // namespace dns_resolver
