// Doubles for the DNS cache tests: plain resolvers whose answers the test gives (the seam
// in place of the system resolver), and a cache made over a test service locator.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "dns_resolver/dns_resolver.h"
#include "network_services/source/dns_resolver/dns_resolver_cache.h"
#include "oxa/rtl/object.h"
#include "support/counted.h"
#include "support/service_locator.h"

namespace dns_resolver::test {

// A plain resolver whose answer comes from the test: answer(name, list) appends and
// returns the result code. Counts the calls; stores the settings like a plain resolver.
template <class Resolver, class Name, class List>
class FakeResolverBase : public oxa::test::Counted<Resolver>, public IDnsResolverSettings, public IDnsResolverConstructor {
 public:
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid == oxa::iid_of<IDnsResolverSettings> && answerSettings) {
      *out = static_cast<IDnsResolverSettings*>(this);
    } else if (iid == oxa::iid_of<IDnsResolverConstructor>) {
      *out = static_cast<IDnsResolverConstructor*>(this);
    } else {
      return oxa::test::Counted<Resolver>::QueryInterface(iid, out);
    }
    this->AddRef();
    return oxa::sOk;
  }
  std::uint32_t AddRef() override { return oxa::test::Counted<Resolver>::AddRef(); }
  std::uint32_t Release() override { return oxa::test::Counted<Resolver>::Release(); }

  oxa::result_t SetSettings(const DnsResolverSettings* settings) override {
    if (!settings) return oxa::eInvalidArgument;
    waitTimeout = settings->waitTimeout;
    return oxa::sOk;
  }
  oxa::result_t GetSettings(DnsResolverSettings* settings) override {
    if (!settings) return oxa::eInvalidArgument;
    settings->waitTimeout = waitTimeout;
    return oxa::sOk;
  }
  oxa::result_t Construct(const DnsResolverSettings* settings) override { return SetSettings(settings); }

  oxa::result_t Answer(const Name& name, List& list) {
    ++calls;
    return answer ? answer(name, list) : oxa::eFail;
  }

  std::function<oxa::result_t(const Name&, List&)> answer;
  std::atomic<int> calls{0};
  std::atomic<std::uint32_t> waitTimeout{0};
  bool answerSettings = true;
};

class FakeForwardResolver : public FakeResolverBase<IForwardResolver, oxa::string16_t, address_list_t> {
 public:
  oxa::result_t Resolve(const oxa::string16_t& host, const DnsRequestOptions*, address_list_t& addresses) override {
    return Answer(host, addresses);
  }
};

class FakeReverseLookuper : public FakeResolverBase<IReverseLookuper, oxa::string8_t, host_name_list_t> {
 public:
  oxa::result_t Lookup(const oxa::string8_t& address, const DnsRequestOptions*, host_name_list_t& names) override {
    return Answer(address, names);
  }
};

using CacheObject = oxa::Object<DnsResolverCacheImpl, oxa::LocatorObjectFactory>;

inline oxa::objptr_t<CacheObject> MakeCache(oxa::IServiceLocator* locator) {
  oxa::objptr_t<CacheObject> cache;
  oxa::CreateObject(locator, cache);
  return cache;
}

inline std::vector<std::string> Texts(const address_list_t& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.emplace_back(item.data(), item.size());
  return out;
}

inline std::vector<std::u16string> Texts(const host_name_list_t& list) {
  std::vector<std::u16string> out;
  for (const auto& item : list) out.emplace_back(item.data(), item.size());
  return out;
}

// An answer that appends the given texts and succeeds.
inline std::function<oxa::result_t(const oxa::string16_t&, address_list_t&)> Addresses(
    std::vector<std::string> texts) {
  return [texts](const oxa::string16_t&, address_list_t& list) {
    for (const auto& t : texts) list.push_back(oxa::string8_t(t.c_str()));
    return oxa::sOk;
  };
}

}  // namespace dns_resolver::test
