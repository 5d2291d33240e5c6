// Name resolution of the network services module: the forward resolver (host name to
// address texts), the reverse lookuper (address text to host names), the DNS cache in
// front of them and the interfaces between the cache and the resolvers.
//
// Host names cross these interfaces as UTF-16 strings, addresses as narrow strings in
// text form. The caller owns the result lists.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace dns_resolver {

// Class ids served by libnetsvc.
inline constexpr oxa::clsid_t kClsidForwardResolver = 0xf092c894u;
inline constexpr oxa::clsid_t kClsidReverseLookuper = 0xe8e3bd9cu;
inline constexpr oxa::clsid_t kClsidDnsResolverCache = 0x89a14d89u;
// The one static factory of cached resolvers.
inline constexpr oxa::clsid_t kClsidCachedDnsResolverFactory = 0x6c3802c3u;

using address_list_t = oxa::types::vector_t<oxa::string8_t>;
using host_name_list_t = oxa::types::vector_t<oxa::string16_t>;

struct DnsRequestOptions {
  // Largest number of entries the caller wants in its list; 0: no limit.
  std::uint32_t maxResults = 0;
  // Ignored by the plain resolvers; the cache keeps reverse entries with it apart.
  bool keyFlag = false;
};

struct DnsResolverSettings {
  // How long (100 ns units) a cached request waits for the same request in progress on
  // another thread; 0: the cache's default. The plain resolvers only store it.
  std::uint32_t waitTimeout = 0;
};

struct DnsResolverCacheSettings {
  // Life of a successful answer, 100 ns units; 0 stands for one day.
  std::int64_t positiveTtl = 0;
  // Life of a failed answer, 100 ns units; 0 stands for one hour.
  std::int64_t negativeTtl = 0;
  // Largest number of entries of each table; 0: no limit.
  std::uint32_t maxForwardEntries = 0;
  std::uint32_t maxReverseEntries = 0;
};

// What a cached resolver hands to the cache with every question and report.
struct DnsCacheRequest {
  std::uint32_t maxResults = 0;
  // The caller's keyFlag for reverse lookups; always false for forward resolutions.
  bool keyFlag = false;
  // 100 ns units to wait for the same question in progress elsewhere; 0 stands for 600 s.
  std::uint32_t waitTimeout = 0;
};

class IForwardResolver : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xbd2ce545u);
  // Appends the host's address texts to addresses (options may be null).
  virtual oxa::result_t Resolve(const oxa::string16_t& host, const DnsRequestOptions* options,
                                address_list_t& addresses) = 0;

 protected:
  ~IForwardResolver() = default;
};

class IReverseLookuper : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x2b7b7d60u);
  // Appends the host names registered for the address text to names (options may be null).
  virtual oxa::result_t Lookup(const oxa::string8_t& address, const DnsRequestOptions* options,
                               host_name_list_t& names) = 0;

 protected:
  ~IReverseLookuper() = default;
};

class IDnsResolverConstructor : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x484154ffu);
  virtual oxa::result_t Construct(const DnsResolverSettings* settings) = 0;

 protected:
  ~IDnsResolverConstructor() = default;
};

class IDnsResolverSettings : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x382f5449u);
  virtual oxa::result_t SetSettings(const DnsResolverSettings* settings) = 0;
  virtual oxa::result_t GetSettings(DnsResolverSettings* settings) = 0;

 protected:
  ~IDnsResolverSettings() = default;
};

class IDnsResolverCache : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x4bc2df50u);
  // A new cached resolver over the plain resolver, backed by this cache.
  virtual oxa::result_t CreateCachedForwardResolver(IForwardResolver* resolver, IForwardResolver** out) = 0;
  virtual oxa::result_t CreateCachedReverseLookuper(IReverseLookuper* resolver, IReverseLookuper** out) = 0;
  // Drops every entry of both tables.
  virtual oxa::result_t Clear() = 0;

 protected:
  ~IDnsResolverCache() = default;
};

class IDnsResolverCacheConstructor : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x568df0e9u);
  virtual oxa::result_t Construct(const DnsResolverCacheSettings* settings) = 0;

 protected:
  ~IDnsResolverCacheConstructor() = default;
};

class IDnsResolverCacheSettings : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xfe386c9du);
  virtual oxa::result_t SetSettings(const DnsResolverCacheSettings* settings) = 0;
  virtual oxa::result_t GetSettings(DnsResolverCacheSettings* settings) = 0;

 protected:
  ~IDnsResolverCacheSettings() = default;
};

namespace internal {

// The cache as the cached resolvers talk to it. A question answers 0 (the answer is in
// the caller's list), 0x8000004a (ask the resolver now and report the outcome) or
// 0x8000004c (answered with a failure, or no answer came in time: do not ask).
class IDnsResolverCacheClientIface : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x89d6a965u);
  virtual oxa::result_t ForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                          address_list_t& addresses) = 0;
  virtual oxa::result_t ReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                      host_name_list_t& names) = 0;
  virtual oxa::result_t FailedForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request) = 0;
  virtual oxa::result_t FailedReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request) = 0;
  virtual oxa::result_t SucceededForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                                   const address_list_t& addresses) = 0;
  virtual oxa::result_t SucceededReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                               const host_name_list_t& names) = 0;

 protected:
  ~IDnsResolverCacheClientIface() = default;
};

// The caches attached to a plain resolver.
class IDnsResolverCacheClient : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x6748a5b0u);
  // Appends the cache (also when it is listed already); 0.
  virtual oxa::result_t AttachCache(IDnsResolverCacheClientIface* cache) = 0;
  // Removes its first occurrence; 0, or 1 when it was not attached.
  virtual oxa::result_t DetachCache(IDnsResolverCacheClientIface* cache) = 0;

 protected:
  ~IDnsResolverCacheClient() = default;
};

}  // namespace internal
}  // namespace dns_resolver
