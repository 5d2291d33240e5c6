// The URL normalizer object of libnetsvc (class id 0x2bceb3a9): IUrlNormalizer,
// IUrlNormalizer2 and IUrlTransformer over the normalisation core (urlnorm.h) and the
// canonical form (canonical_url.h). It keeps no state besides its reference count, so any
// number of threads may call one object at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network_services/iurl_normalizer.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace network_services::url_normalizer {

class UrlNormalizer : public IUrlNormalizer,
                      public IUrlNormalizer2,
                      public IUrlTransformer,
                      public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IUrlNormalizer, IUrlNormalizer2, IUrlTransformer>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit UrlNormalizer(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  UrlNormalizer(const UrlNormalizer&) = delete;
  UrlNormalizer& operator=(const UrlNormalizer&) = delete;

  // IUrlNormalizer: the IUrlNormalizer2 operations with KeepScheme, KeepPort, KeepPath and
  // KeepQuery, through this object's own dispatch.
  oxa::result_t Normalize(const char* text, std::size_t length, const std::uint32_t* mode,
                          oxa::string8_t& normalized) override;
  oxa::result_t Normalize(const char* text, std::size_t length, std::uint32_t reserved, const std::uint32_t* mode,
                          oxa::string8_t& normalized) override;

  // IUrlNormalizer2
  oxa::result_t Normalize(const char* text, std::size_t length, const std::uint32_t* mode, std::uint32_t flags,
                          oxa::string8_t& normalized) override;
  oxa::result_t Normalize(const char* text, std::size_t length, std::uint32_t reserved, const std::uint32_t* mode,
                          std::uint32_t flags, oxa::string8_t& normalized) override;

  // IUrlTransformer
  oxa::result_t TransformToTechnical8(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                      const Utf8Range* url, oxa::string8_t& technical) override;
  oxa::result_t TransformToTechnical16(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                       const Utf16Range* url, oxa::string8_t& technical) override;
  oxa::result_t TransformToUserFriendly8(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                         const Utf8Range* url, oxa::string16_t& userFriendly) override;
  oxa::result_t TransformToUserFriendly16(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                          const Utf16Range* url, oxa::string16_t& userFriendly) override;

 private:
  struct TransformPreset {
    std::uint32_t options;
    std::uint32_t keptMask;
    std::int32_t emptyLine;
    std::int32_t decodeLine;
  };

  template <class Char, class Out>
  oxa::result_t Transform(const char* operation, std::uint32_t selector, std::uint32_t lenient,
                          std::uint32_t options, const oxa::types::range_t<const Char*>* url, TransformPreset preset,
                          Out& out);
  oxa::result_t NormalizeText(const char* text, std::size_t length, const std::uint32_t* mode, std::uint32_t flags,
                              bool lenient, oxa::string8_t& normalized);
  oxa::result_t Failure(const char* operation) const noexcept;
};

// The URL normalizer's class-id lookup of the module: for 0x2bceb3a9 a new class factory
// queried for IObjectFactory; any other id gives a null factory and 0x80000043.
oxa::result_t GetUrlNormalizerFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                      oxa::IObjectFactory** out) noexcept;

}  // namespace network_services::url_normalizer
