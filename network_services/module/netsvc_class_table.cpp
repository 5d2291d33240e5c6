#include "netsvc_class_table.h"

#include <array>

#include "network_services/source/dns_resolver/dns_resolver_cache.h"
#include "network_services/source/dns_resolver/plain_resolvers.h"
#include "network_services/source/url_normalizer/normalizer.h"

namespace network_services {

namespace {

constexpr std::array kLookups{
    ClassIdLookup{"DNS forward resolver and reverse lookuper", dns_resolver::GetPlainResolverObjectFactory},
    ClassIdLookup{"DNS resolver cache and cached resolver factory", dns_resolver::GetObjectFactory},
    ClassIdLookup{"URL normalizer", url_normalizer::GetUrlNormalizerFactory},
};

constexpr std::size_t kLookupCount = kLookups.size();

}  // namespace

const ClassIdLookup* ClassIdLookups(std::size_t* count) noexcept {
  if (count) *count = kLookupCount;
  return kLookups.data();
}

oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                     oxa::IObjectFactory** out) noexcept {
  if (!out) return oxa::eInvalidArgument;
  for (std::size_t i = 0; i < kLookupCount; ++i) {
    const oxa::result_t r = kLookups[i].lookup(locator, clsid, out);
    if (r != oxa::eNotImplemented) return r;
  }
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace network_services
