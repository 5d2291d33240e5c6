// The field serializers of the network address types: the binary form for the binary
// serializer and the text form, kept as the value "value" of a storage node, for the
// storage serializer. One static object of each serves every field of its type.
#pragma once

#include <cstdint>

#include "oxa/istorage.h"
#include "oxa/serialization/field_serializer.h"
#include "oxa/util/ip_address.h"

namespace oxa::detail::ip_address {

// The first-generation operations, answered once for all through the second-generation
// ones of S with a null locator; GetVersion gives 2.
template <class S>
class address_serializer_base_impl : public FieldSerializer2 {
 public:
  result_t SerializeToStorage(const void* value, IStorage* node) override {
    return Self().SerializeToStorage(nullptr, value, node);
  }
  result_t Serialize(const void* value, types::vector_t<std::uint8_t>* bytes) override {
    return Self().Serialize(nullptr, value, bytes);
  }
  result_t DeserializeFromStorage(void* const* target, IStorage* node) override {
    return Self().DeserializeFromStorage(nullptr, target, node);
  }
  result_t Deserialize(void* const* target, const std::uint8_t* data, std::uint32_t length) override {
    FieldSerializerRange range{data, data + length};
    return Self().Deserialize(nullptr, target, &range);
  }
  std::uint32_t GetVersion() override { return 2; }

  using FieldSerializer2::Deserialize;
  using FieldSerializer2::DeserializeFromStorage;
  using FieldSerializer2::Serialize;
  using FieldSerializer2::SerializeToStorage;

 protected:
  constexpr address_serializer_base_impl() noexcept = default;

 private:
  S& Self() noexcept { return static_cast<S&>(*this); }
};

// The serializer of one address type T through the address codec.
template <class T>
class codec_serializer : public address_serializer_base_impl<codec_serializer<T>> {
 public:
  constexpr codec_serializer() noexcept = default;

  result_t SerializeToStorage(IServiceLocator* locator, const void* value, IStorage* node) override;
  result_t Serialize(IServiceLocator* locator, const void* value, types::vector_t<std::uint8_t>* bytes) override;
  result_t DeserializeFromStorage(IServiceLocator* locator, void* const* target, IStorage* node) override;
  result_t Deserialize(IServiceLocator* locator, void* const* target, FieldSerializerRange* range) override;

  using address_serializer_base_impl<codec_serializer<T>>::Deserialize;
  using address_serializer_base_impl<codec_serializer<T>>::DeserializeFromStorage;
  using address_serializer_base_impl<codec_serializer<T>>::Serialize;
  using address_serializer_base_impl<codec_serializer<T>>::SerializeToStorage;
};

extern template class codec_serializer<ipv4_t>;
extern template class codec_serializer<ipv6_t>;
extern template class codec_serializer<ip_t>;
extern template class codec_serializer<ipv4_endpoint_t>;
extern template class codec_serializer<ipv6_endpoint_t>;
extern template class codec_serializer<ip_endpoint_t>;

using ipv4_address_serializer = codec_serializer<ipv4_t>;
using ipv6_address_serializer = codec_serializer<ipv6_t>;
using ip_address_serializer = codec_serializer<ip_t>;

// The static serializer objects that the descriptors name.
extern ipv4_address_serializer g_ipv4AddressSerializer;
extern ipv6_address_serializer g_ipv6AddressSerializer;
extern ip_address_serializer g_ipAddressSerializer;

}  // namespace oxa::detail::ip_address

namespace oxa::detail::ip_endpoint {

template <class S>
using endpoint_serializer_base_impl = ip_address::address_serializer_base_impl<S>;

using ipv4_endpoint_t_serialier = ip_address::codec_serializer<ipv4_endpoint_t>;
using ipv6_endpoint_t_serialier = ip_address::codec_serializer<ipv6_endpoint_t>;
using ip_endpoint_t_serialier = ip_address::codec_serializer<ip_endpoint_t>;

extern ipv4_endpoint_t_serialier g_ipv4EndpointSerializer;
extern ipv6_endpoint_t_serialier g_ipv6EndpointSerializer;
extern ip_endpoint_t_serialier g_ipEndpointSerializer;

}  // namespace oxa::detail::ip_endpoint
