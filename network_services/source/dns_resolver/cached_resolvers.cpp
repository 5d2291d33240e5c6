#include "cached_resolvers.h"

#include <atomic>

#include "dns_resolver_cache.h"
#include "oxa/ifactory_registry.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/spin_lock.h"

namespace dns_resolver {

namespace {

// What the two cached resolvers share: the cache, the wrapped resolver and the settings
// calls handed on to it. waitTimeout is one value read and written without a lock.
template <class Resolver>
class CachedDnsResolverBase : public Resolver,
                              public IDnsResolverConstructor,
                              public IDnsResolverSettings,
                              public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<Resolver, IDnsResolverConstructor, IDnsResolverSettings>;
  using creation_policy = oxa::LocatorObjectFactory;

  CachedDnsResolverBase(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                        Resolver* resolver)
      : ObjectRootEx(locator), cache_(cache), resolver_(resolver) {}

  ~CachedDnsResolverBase() {
    oxa::objptr_t<internal::IDnsResolverCacheClient> client;
    if (resolver_->QueryInterface(oxa::iid_of<internal::IDnsResolverCacheClient>, client.receive()) >= 0)
      client->DetachCache(cache_.get());
  }

  // Attaches the cache to the resolver and copies the resolver's wait limit.
  oxa::result_t Attach() {
    oxa::objptr_t<internal::IDnsResolverCacheClient> client;
    if (resolver_->QueryInterface(oxa::iid_of<internal::IDnsResolverCacheClient>, client.receive()) >= 0) {
      const oxa::result_t r = client->AttachCache(cache_.get());
      if (r < 0) return r;
    }
    oxa::objptr_t<IDnsResolverSettings> settings;
    oxa::result_t r = resolver_->QueryInterface(oxa::iid_of<IDnsResolverSettings>, settings.receive());
    if (r < 0) return r;
    DnsResolverSettings values;
    r = settings->GetSettings(&values);
    if (r < 0) return r;
    waitTimeout_ = values.waitTimeout;
    return oxa::sOk;
  }

  oxa::result_t Construct(const DnsResolverSettings* settings) override {
    if (!settings) return oxa::eInvalidArgument;
    waitTimeout_ = settings->waitTimeout;
    oxa::objptr_t<IDnsResolverConstructor> constructor;
    const oxa::result_t r = resolver_->QueryInterface(oxa::iid_of<IDnsResolverConstructor>, constructor.receive());
    if (r < 0) return r;
    return constructor->Construct(settings);
  }

  oxa::result_t SetSettings(const DnsResolverSettings* settings) override {
    if (!settings) return oxa::eInvalidArgument;
    waitTimeout_ = settings->waitTimeout;
    oxa::objptr_t<IDnsResolverSettings> target;
    const oxa::result_t r = resolver_->QueryInterface(oxa::iid_of<IDnsResolverSettings>, target.receive());
    if (r < 0) return r;
    return target->SetSettings(settings);
  }

  oxa::result_t GetSettings(DnsResolverSettings* settings) override {
    if (!settings) return oxa::eInvalidArgument;
    oxa::objptr_t<IDnsResolverSettings> source;
    oxa::result_t r = resolver_->QueryInterface(oxa::iid_of<IDnsResolverSettings>, source.receive());
    if (r < 0) return r;
    r = source->GetSettings(settings);
    if (r < 0) return r;
    waitTimeout_ = settings->waitTimeout;
    return oxa::sOk;
  }

 protected:
  DnsCacheRequest MakeRequest(const DnsRequestOptions* options, bool keyFlag) const {
    DnsCacheRequest request;
    request.maxResults = options ? options->maxResults : 0;
    request.keyFlag = keyFlag;
    request.waitTimeout = waitTimeout_.load();
    return request;
  }

  // The entries that the wrapped resolver appended: what the cache keeps as the answer
  // (whatever the caller's list held before belongs to the caller, not to the question).
  template <class List>
  static List AppendedPart(const List& list, typename List::size_type before) {
    List answer(list.get_allocator());
    for (auto i = before; i < list.size(); ++i) answer.push_back(list[i]);
    return answer;
  }

  oxa::objptr_t<internal::IDnsResolverCacheClientIface> cache_;
  oxa::objptr_t<Resolver> resolver_;
  std::atomic<std::uint32_t> waitTimeout_{0};
};

class CachedForwardResolver : public CachedDnsResolverBase<IForwardResolver> {
 public:
  using CachedDnsResolverBase::CachedDnsResolverBase;

  oxa::result_t Resolve(const oxa::string16_t& host, const DnsRequestOptions* options,
                        address_list_t& addresses) override {
    try {
      const DnsCacheRequest request = MakeRequest(options, false);
      oxa::result_t r = cache_->ForwardResolution(host, &request, addresses);
      if (r != oxa::eNotMatched) return r;
      const auto before = addresses.size();
      r = resolver_->Resolve(host, options, addresses);
      if (r < 0) {
        cache_->FailedForwardResolution(host, &request);
        return r;
      }
      cache_->SucceededForwardResolution(host, &request, AppendedPart(addresses, std::min(before, addresses.size())));
      return oxa::sOk;
    } catch (...) {
      return oxa::ResultFromCurrentException();
    }
  }
};

class CachedReverseLookuper : public CachedDnsResolverBase<IReverseLookuper> {
 public:
  using CachedDnsResolverBase::CachedDnsResolverBase;

  oxa::result_t Lookup(const oxa::string8_t& address, const DnsRequestOptions* options,
                       host_name_list_t& names) override {
    try {
      const DnsCacheRequest request = MakeRequest(options, options && options->keyFlag);
      oxa::result_t r = cache_->ReverseLookup(address, &request, names);
      if (r != oxa::eNotMatched) return r;
      const auto before = names.size();
      r = resolver_->Lookup(address, options, names);
      if (r < 0) {
        cache_->FailedReverseLookup(address, &request);
        return r;
      }
      cache_->SucceededReverseLookup(address, &request, AppendedPart(names, std::min(before, names.size())));
      return oxa::sOk;
    } catch (...) {
      return oxa::ResultFromCurrentException();
    }
  }
};

template <class Cached, class Resolver>
oxa::result_t CreateCached(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                           Resolver* resolver, Resolver** out) {
  if (!resolver || !cache || !out) return oxa::eInvalidArgument;
  using ObjectT = oxa::Object<Cached, oxa::LocatorObjectFactory>;
  ObjectT* created = nullptr;
  const oxa::result_t r = ObjectT::Create(locator, &created, cache, resolver);
  if (r < 0) return r;
  auto object = oxa::objptr_t<ObjectT>::adopt(created);
  oxa::result_t a;
  try {
    a = object->Attach();
  } catch (...) {
    a = oxa::ResultFromCurrentException();
  }
  if (a < 0) return a;
  return object->QueryInterface(oxa::iid_of<Resolver>, reinterpret_cast<void**>(out));
}

// Makes a plain resolver of clsid through the locator's factory registry and wraps it
// with the locator's cache.
template <class Resolver, class Wrap>
oxa::result_t CreateOverLocatorCache(oxa::IServiceLocator* locator, oxa::clsid_t clsid, void** out, Wrap wrap) {
  if (!locator || !out) return oxa::eInvalidArgument;
  oxa::objptr_t<oxa::IFactoryRegistry> registry;
  oxa::result_t r = locator->GetInterface(oxa::iid_of<oxa::IFactoryRegistry>, 0, registry.receive());
  if (r < 0) return r;
  oxa::objptr_t<oxa::IObjectFactory> factory;
  r = registry->GetClassFactory(clsid, factory.receive_typed());
  if (r < 0) return r;
  oxa::objptr_t<Resolver> plain;
  r = factory->CreateInstance(locator, oxa::iid_of<Resolver>, plain.receive());
  if (r < 0) return r;
  oxa::objptr_t<IDnsResolverCache> cache;
  r = locator->GetInterface(oxa::iid_of<IDnsResolverCache>, 0, cache.receive());
  if (r < 0) return r;
  return wrap(cache.get(), plain.get(), reinterpret_cast<Resolver**>(out));
}

oxa::sync::SpinLock factorySpinFlag;

}  // namespace

namespace detail {

oxa::result_t CreateCachedResolver(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                                   IForwardResolver* resolver, IForwardResolver** out) {
  return CreateCached<CachedForwardResolver>(locator, cache, resolver, out);
}

oxa::result_t CreateCachedResolver(oxa::IServiceLocator* locator, internal::IDnsResolverCacheClientIface* cache,
                                   IReverseLookuper* resolver, IReverseLookuper** out) {
  return CreateCached<CachedReverseLookuper>(locator, cache, resolver, out);
}

}  // namespace detail

oxa::result_t CachedDnsResolverFactory::CreateInstance(oxa::IServiceLocator* locator, oxa::iid_t iid, void** out) {
  try {
    if (iid == oxa::iid_of<IForwardResolver>)
      return CreateOverLocatorCache<IForwardResolver>(
          locator, kClsidForwardResolver, out,
          [](IDnsResolverCache* cache, IForwardResolver* plain, IForwardResolver** result) {
            return cache->CreateCachedForwardResolver(plain, result);
          });
    if (iid == oxa::iid_of<IReverseLookuper>)
      return CreateOverLocatorCache<IReverseLookuper>(
          locator, kClsidReverseLookuper, out,
          [](IDnsResolverCache* cache, IReverseLookuper* plain, IReverseLookuper** result) {
            return cache->CreateCachedReverseLookuper(plain, result);
          });
    return oxa::eNoInterface;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  if (clsid == kClsidCachedDnsResolverFactory) {
    oxa::sync::SpinLockGuard guard(factorySpinFlag);
    static oxa::AutoObject<CachedDnsResolverFactory> factory;
    *out = &factory;
    factory.AddRef();
    return oxa::sOk;
  }
  if (clsid == kClsidDnsResolverCache)
    return oxa::CreateClassFactory<DnsResolverCacheImpl>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                         reinterpret_cast<void**>(out));
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace dns_resolver
