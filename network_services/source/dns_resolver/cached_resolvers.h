// Cached resolvers: a plain resolver wrapped with the DNS cache. A cached resolver asks
// the cache first, asks the resolver it wraps only when the cache says so, and reports
// the outcome back. The resolver factory (class id 0x6c3802c3) makes them over new plain
// resolvers and the cache that the caller's locator offers.
#pragma once

#include "dns_resolver/dns_resolver.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/object.h"

namespace dns_resolver {

namespace detail {

// A new cached resolver over resolver, backed by cache; its allocator, tracer and locator
// are those of locator (the cache's). The resolver is required (0x80000046 without it).
// The cache is attached to the resolver's cache client, and detached again when the
// cached resolver goes.
oxa::result_t CreateCachedResolver(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                                   IForwardResolver* resolver, IForwardResolver** out);
oxa::result_t CreateCachedResolver(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                                   IReverseLookuper* resolver, IReverseLookuper** out);

}  // namespace detail

// The static factory of cached resolvers. CreateInstance for IForwardResolver or
// IReverseLookuper creates a plain resolver by class id through the locator's factory
// registry and wraps it with the locator's IDnsResolverCache; other ids give 0x80000001.
class CachedDnsResolverFactory : public oxa::IObjectFactory, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IObjectFactory>;
  oxa::result_t CreateInstance(oxa::IServiceLocator* locator, oxa::iid_t iid, void** out) override;
};

}  // namespace dns_resolver
