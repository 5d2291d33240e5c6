#include "cache_client.h"

#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace dns_resolver::detail {

CacheClient::CacheClient(oxa::IServiceLocator* locator) : ObjectRootEx(locator), caches_(GetAllocator()) {}

CacheClient::~CacheClient() = default;

oxa::result_t CacheClient::AttachCache(internal::IDnsResolverCacheClientIface* cache) {
  if (!cache) return oxa::eInvalidArgument;
  try {
    oxa::sync::ScopedWriteLock guard(lock_.native());
    caches_.push_back(oxa::objptr_t<internal::IDnsResolverCacheClientIface>(cache));
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t CacheClient::DetachCache(internal::IDnsResolverCacheClientIface* cache) {
  oxa::objptr_t<internal::IDnsResolverCacheClientIface> detached;
  try {
    oxa::sync::ScopedWriteLock guard(lock_.native());
    for (auto it = caches_.begin(); it != caches_.end(); ++it) {
      if (it->get() == cache) {
        detached = std::move(*it);
        caches_.erase(it);
        return oxa::sOk;
      }
    }
    return oxa::sFalse;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t CacheClient::ForwardResolution(const oxa::string16_t&, const DnsCacheRequest*, address_list_t&) {
  return oxa::eNotImplemented;
}

oxa::result_t CacheClient::ReverseLookup(const oxa::string8_t&, const DnsCacheRequest*, host_name_list_t&) {
  return oxa::eNotImplemented;
}

oxa::result_t CacheClient::FailedForwardResolution(const oxa::string16_t&, const DnsCacheRequest*) {
  return oxa::eNotImplemented;
}

oxa::result_t CacheClient::FailedReverseLookup(const oxa::string8_t&, const DnsCacheRequest*) {
  return oxa::eNotImplemented;
}

template <class Report>
oxa::result_t CacheClient::ForEachCache(Report report) {
  try {
    oxa::sync::ScopedReadLock guard(lock_.native());
    oxa::result_t result = oxa::sOk;
    for (const auto& cache : caches_) {
      const oxa::result_t r = report(cache.get());
      if (r < 0) result = r;
    }
    return result;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t CacheClient::SucceededForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                                      const address_list_t& addresses) {
  return ForEachCache([&](internal::IDnsResolverCacheClientIface* cache) {
    return cache->SucceededForwardResolution(host, request, addresses);
  });
}

oxa::result_t CacheClient::SucceededReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                                  const host_name_list_t& names) {
  return ForEachCache([&](internal::IDnsResolverCacheClientIface* cache) {
    return cache->SucceededReverseLookup(address, request, names);
  });
}

}  // namespace dns_resolver::detail
