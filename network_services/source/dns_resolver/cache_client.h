// The list of caches attached to one plain resolver. The resolver creates it right after
// its own construction; cached resolvers attach and detach their cache through the
// resolver's IDnsResolverCacheClient, and success reports are handed on to every cache
// in the order of attachment.
#pragma once

#include "dns_resolver/dns_resolver.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/rw_lock.h"

namespace dns_resolver::detail {

class CacheClient : public internal::IDnsResolverCacheClient,
                    public internal::IDnsResolverCacheClientIface,
                    public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<internal::IDnsResolverCacheClient, internal::IDnsResolverCacheClientIface>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit CacheClient(oxa::IServiceLocator* locator);
  ~CacheClient();

  // Makes the read-write lock; its failure fails the creation.
  oxa::result_t FinishConstruction() noexcept { return lock_.Init(); }

  oxa::result_t AttachCache(internal::IDnsResolverCacheClientIface* cache) override;
  oxa::result_t DetachCache(internal::IDnsResolverCacheClientIface* cache) override;

  // Questions and failure reports are not handed on: 0x80000043.
  oxa::result_t ForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                  address_list_t& addresses) override;
  oxa::result_t ReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                              host_name_list_t& names) override;
  oxa::result_t FailedForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request) override;
  oxa::result_t FailedReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request) override;
  // Handed on to every attached cache; 0, or the code of the last cache that failed.
  oxa::result_t SucceededForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                           const address_list_t& addresses) override;
  oxa::result_t SucceededReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                       const host_name_list_t& names) override;

 private:
  template <class Report>
  oxa::result_t ForEachCache(Report report);

  oxa::types::vector_t<oxa::objptr_t<internal::IDnsResolverCacheClientIface>> caches_;
  oxa::sync::RwLock lock_;
};

}  // namespace dns_resolver::detail
